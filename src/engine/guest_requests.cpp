/*
 * Keeps one table of operations indexed by request code and serves guests' requests from it.
 * guest_serve looks up the row, checks the slot tags against the row's letters, then runs the
 * operation, which reads the request and fills the reply through the call_ helpers. The table and
 * the handle counter are shared by the whole process, so a row put in later serves every request
 * after it.
 */
#include "engine/guest_requests.h"

#include <cctype>

namespace {

// The rows by code, and the last handle given to a guest.
struct GuestRequests {
    // 163 - 94 + 1 = 70 places, indexed by code - 94; zeroed, so a null run marks a code without a
    // row.
    GuestRequestRow table[GUEST_CODE_LAST - GUEST_CODE_FIRST + 1] = {};
    uint32_t last_handle = 0;
};
GuestRequests requests;

bool in_table(uint16_t code) {
    return code >= GUEST_CODE_FIRST && code <= GUEST_CODE_LAST;
}

bool fits(uint8_t tag, char letter) {
    const bool optional = std::islower(static_cast<unsigned char>(letter));
    // Emptiness is settled here, before the letter is upper-cased, since the switch no longer
    // tells n from N.
    if (optional && tag == GUEST_SLOT_EMPTY) return true;
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'T':
        return tag == GUEST_SLOT_TEXT;
    case 'D':
        return tag == GUEST_SLOT_BYTES;
    case 'N':
        return tag == GUEST_SLOT_NUMBER;
    case 'R':
        return tag == GUEST_SLOT_REAL;
    case 'B':
        return tag == GUEST_SLOT_BUFFER;
    case 'H':
        return tag == GUEST_SLOT_HANDLE;
    case 'O':
        return tag == GUEST_SLOT_NUMBER_OUT;
    case 'Q':
        return tag == GUEST_SLOT_REAL_OUT;
    case '.':
        return true;
    default:
        return false;
    }
}

// call_text returns a reference, so its empty answer must outlive the call.
const std::string NO_TEXT;

} // namespace

uint32_t guest_new_handle() {
    // When the counter wraps to 0 it steps on to 1, because call_handle answers 0 for a slot
    // without a handle.
    if (++requests.last_handle == 0) ++requests.last_handle;
    return requests.last_handle;
}

// The replaced row comes back as a copy, so a caller can put it in again later. Code 0 lies
// outside the table: putting such a row back does nothing and leaves the present row in place.
GuestRequestRow guest_request_put(const GuestRequestRow& row) {
    if (!in_table(row.code)) return {};
    GuestRequestRow& place = requests.table[row.code - GUEST_CODE_FIRST];
    const GuestRequestRow previous = place;
    place = row;
    return previous;
}

void guest_requests_put(const GuestRequestTable& rows) {
    for (size_t i = 0; i < rows.count; ++i)
        guest_request_put(rows.rows[i]);
}

const GuestRequestRow* guest_request_row(uint16_t code) {
    if (!in_table(code) || !requests.table[code - GUEST_CODE_FIRST].run) return nullptr;
    return &requests.table[code - GUEST_CODE_FIRST];
}

// Null letters ask for nothing, so every request fits them.
bool guest_slots_fit(const GuestRequest& request, const char* letters) {
    for (int i = 0; i < GUEST_SLOTS && letters && letters[i]; ++i)
        if (!fits(request.slots[i].tag, letters[i])) return false;
    return true;
}

void guest_serve(const GuestRequest& request, GuestReply* reply, bool* bad_handle) {
    *reply = GuestReply{};
    *bad_handle = false;
    const GuestRequestRow* row = guest_request_row(request.code);
    if (!row) {
        reply->status = GUEST_UNKNOWN;
        return;
    }
    if (!guest_slots_fit(request, row->slots)) {
        reply->status = GUEST_FAILED;
        return;
    }
    GuestCall call{&request, reply, false};
    reply->status = row->run(&call);
    // Whatever the operation had already filled in is dropped, so no half-made reply is left
    // beside the fault.
    if (call.bad_handle) {
        *bad_handle = true;
        *reply = GuestReply{};
        reply->status = GUEST_FAILED;
    }
}

bool call_has(const GuestCall* call, int slot) {
    return call->request->slots[slot].tag != GUEST_SLOT_EMPTY;
}

const std::string& call_text(const GuestCall* call, int slot) {
    const GuestSlot& s = call->request->slots[slot];
    return s.tag == GUEST_SLOT_TEXT || s.tag == GUEST_SLOT_BYTES ? s.data : NO_TEXT;
}

int32_t call_number(const GuestCall* call, int slot) {
    const GuestSlot& s = call->request->slots[slot];
    return s.tag == GUEST_SLOT_NUMBER ? s.number : 0;
}

double call_real(const GuestCall* call, int slot) {
    const GuestSlot& s = call->request->slots[slot];
    return s.tag == GUEST_SLOT_REAL ? s.real : 0.0;
}

uint32_t call_handle(const GuestCall* call, int slot) {
    const GuestSlot& s = call->request->slots[slot];
    return s.tag == GUEST_SLOT_HANDLE ? s.size : 0;
}

bool call_buffer_size(const GuestCall* call, int buffer_slot, int size_slot, uint32_t* size) {
    *size = 0;
    const GuestSlot& b = call->request->slots[buffer_slot];
    if (b.tag != GUEST_SLOT_BUFFER) return true;
    if (size_slot < 0) {
        *size = b.size;
        return true;
    }
    // A size slot that holds no number counts as 0. The sign is tested before the cast, which
    // would turn -1 into a huge size. With a capacity of 80, 80 passes and 81 fails.
    const int32_t n = call_number(call, size_slot);
    if (n < 0 || uint32_t(n) > b.size) return false;
    *size = uint32_t(n);
    return true;
}

void call_put_text(GuestCall* call, int buffer_slot, int size_slot, const std::string& text) {
    uint32_t size = 0;
    if (!call_buffer_size(call, buffer_slot, size_slot, &size) || size == 0) return;
    GuestSlot& out = call->reply->slots[buffer_slot];
    out.tag = GUEST_SLOT_BUFFER;
    // A text ends at its first NUL, as the guest will read it.
    const std::string whole = text.substr(0, text.find('\0'));
    // One byte stays free for the terminator: size 5 and "abcdef" give "abcd". Size 0 returned
    // above, so size - 1 cannot wrap.
    out.data = whole.substr(0, size - 1);
}

bool call_empty_buffer(GuestCall* call, int buffer_slot, int size_slot) {
    uint32_t size = 0;
    if (!call_buffer_size(call, buffer_slot, size_slot, &size)) return false;
    // With no buffer, or a size of 0, this writes nothing and the request still goes on.
    call_put_text(call, buffer_slot, size_slot, "");
    return true;
}

// Unlike a text, bytes keep their NULs and may fill the whole capacity.
void call_put_bytes(GuestCall* call, int buffer_slot, const std::string& bytes) {
    const GuestSlot& b = call->request->slots[buffer_slot];
    if (b.tag != GUEST_SLOT_BUFFER) return;
    GuestSlot& out = call->reply->slots[buffer_slot];
    out.tag = GUEST_SLOT_BUFFER;
    out.data = bytes.substr(0, b.size);
}

// Does nothing unless the guest asked for a number in this slot, so an operation may call it for
// an optional slot without testing first.
void call_put_number(GuestCall* call, int slot, int32_t number) {
    if (call->request->slots[slot].tag != GUEST_SLOT_NUMBER_OUT) return;
    GuestSlot& out = call->reply->slots[slot];
    out.tag = GUEST_SLOT_NUMBER_OUT;
    out.number = number;
}

void call_put_real(GuestCall* call, int slot, double real) {
    if (call->request->slots[slot].tag != GUEST_SLOT_REAL_OUT) return;
    GuestSlot& out = call->reply->slots[slot];
    out.tag = GUEST_SLOT_REAL_OUT;
    out.real = real;
}
