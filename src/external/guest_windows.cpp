#include "external/guest_windows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/msg.h"
#include "engine/guest_run.h"
#include "engine/run.h"
#include "model/names.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

struct GuestWindowRecord {
    uint32_t handle;
    std::string owner;
    std::vector<uint8_t> memory;
    GuestWindowView view() const {
        GuestWindowView v;
        v.handle = handle;
        v.owner = owner;
        std::copy(std::begin(event), std::end(event), v.event);
        v.event_pending = event_pending;
        return v;
    }
    int16_t event[7] = {};
    bool event_pending = false;
};

// In the order they were opened. A record lives as long as its window: a
// window closed some other way (every window goes when a knowledge base is
// closed) takes its record with it at the next look.
std::vector<std::unique_ptr<GuestWindowRecord>> records;

void forget_closed() {
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const std::unique_ptr<GuestWindowRecord>& r) {
                                     return find_window(r.get()) == nullptr;
                                 }),
                  records.end());
}

GuestWindowRecord* record_of(uint32_t handle) {
    forget_closed();
    for (const auto& r : records)
        if (r->handle == handle) return r.get();
    return nullptr;
}

void erase_record(const GuestWindowRecord* record) {
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [record](const std::unique_ptr<GuestWindowRecord>& r) {
                                     return r.get() == record;
                                 }),
                  records.end());
}

void close_window_of(GuestWindowRecord* record) {
    if (Window* w = find_window(record)) {
        mouse_hide();
        remove_window_of(w);
        mouse_show();
    }
    erase_record(record);
}

// An event in the window runs its owner for it. An owner that cannot serve
// its window (it cannot be run, or its run fails) loses the window, which
// could otherwise never be closed.
void window_event(Event* event, void* context) {
    GuestWindowRecord* record = static_cast<GuestWindowRecord*>(context);
    const int16_t fields[7] = {event->kind, event->column,   event->row,      event->character,
                               event->scan, event->modifier, event->alt_latch};
    std::copy(std::begin(fields), std::end(fields), record->event);
    record->event_pending = true;
    const GuestWindowView view = record->view();
    std::string result;
    GuestFailure failure;
    const bool ran = run_guest(record->owner, {}, &view, &result, &failure);
    if (!ran) conclusion_message(msg(2080, record->owner, failure.reason));
    // The run may have closed the window, and with it the record.
    if (!ran)
        if (GuestWindowRecord* still = record_of(view.handle)) close_window_of(still);
}

GuestWindowRecord* window_arg(GuestCall* call, int slot) {
    GuestWindowRecord* r = record_of(call_handle(call, slot));
    if (!r) call->bad_handle = true;
    return r;
}

// 114: slot 0 unused; top, left, bottom, right; the title; the size of the
// private memory. The window must lie on the screen and a frame be free.
uint16_t open_guest_window(GuestCall* call) {
    const int32_t top = call_number(call, 1), left = call_number(call, 2);
    const int32_t bottom = call_number(call, 3), right = call_number(call, 4);
    const int32_t size = call_number(call, 6);
    const int32_t height = bottom - top, width = right - left;
    const GuestRun* run = guest_current();
    if (!run || top < 1 || left < 1 || height < 2 || width < 2) return GUEST_FAILED;
    if (top + height - 1 > SCREEN_ROWS || left + width - 1 > SCREEN_COLS) return GUEST_FAILED;
    if (size < 0 || uint32_t(size) > GUEST_MEMORY_MAX || frame_stack.count >= MAX_FRAMES)
        return GUEST_FAILED;
    auto record = std::make_unique<GuestWindowRecord>();
    record->handle = guest_new_handle();
    record->owner = run->name;
    if (size > 0) record->memory.assign(size_t(size / 16 + 1) * 16, 0);
    const WindowGeometry geometry{int16_t(left),         int16_t(top),       int16_t(width),
                                  int16_t(height),       GUEST_WINDOW_STYLE, scheme.form_attr,
                                  scheme.form_frame_attr};
    const std::string& title = call_text(call, 5);
    mouse_hide();
    const int made = create_window(window_event, &geometry, record.get(),
                                   call_has(call, 5) ? title.c_str() : nullptr, WINDOW_GUEST);
    mouse_show();
    if (!made) return GUEST_FAILED;
    call->reply->result = int32_t(record->handle);
    records.push_back(std::move(record));
    return GUEST_OK;
}

// 115: only the window on top closes (windows are a stack).
uint16_t close_guest_window(GuestCall* call) {
    GuestWindowRecord* record = window_arg(call, 0);
    if (!record || top_window_context() != record) return GUEST_FAILED;
    close_window_of(record);
    return GUEST_OK;
}

// The range [offset, offset + length) of the window's memory, or false.
bool memory_range(const GuestWindowRecord* r, int32_t offset, size_t length) {
    return offset >= 0 && size_t(offset) <= r->memory.size() &&
           length <= r->memory.size() - size_t(offset);
}

// 160: fills the buffer from the offset on.
uint16_t read_memory(GuestCall* call) {
    GuestWindowRecord* r = window_arg(call, 0);
    const int32_t offset = call_number(call, 1);
    const uint32_t length = call->request->slots[2].size;
    if (!r || !memory_range(r, offset, length)) return GUEST_FAILED;
    const auto from = r->memory.begin() + offset;
    call_put_bytes(call, 2, std::string(from, from + long(length)));
    call->reply->result = int32_t(length);
    return GUEST_OK;
}

// 161: stores the bytes at the offset.
uint16_t write_memory(GuestCall* call) {
    GuestWindowRecord* r = window_arg(call, 0);
    const int32_t offset = call_number(call, 1);
    const std::string& bytes = call_text(call, 2);
    if (!r || !memory_range(r, offset, bytes.size())) return GUEST_FAILED;
    std::copy(bytes.begin(), bytes.end(), r->memory.begin() + offset);
    call->reply->result = int32_t(bytes.size());
    return GUEST_OK;
}

const GuestRequestRow ROWS[] = {
    {114, ".NNNNtn", open_guest_window},
    {115, "H", close_guest_window},
    {REQUEST_READ_MEMORY, "HNB", read_memory},
    {REQUEST_WRITE_MEMORY, "HND", write_memory},
};

} // namespace

const GuestRequestTable guest_window_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};

bool guest_window_for(const std::string& program, GuestWindowView* view) {
    forget_closed();
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (names_equal((*r)->owner.c_str(), program.c_str())) {
            (*r)->event_pending = false;
            *view = (*r)->view();
            return true;
        }
    return false;
}

int guest_window_count() {
    forget_closed();
    return int(records.size());
}
