// The shell's file streams for guests: a stream is a handle that service
// 130 gives out and service 132 takes back, valid across runs until then;
// formatting and scanning take each conversion's argument from a slot of
// its kind and refuse a mismatch before anything is read or written.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/format.h"
#include "engine/guest_requests.h"
#include "engine/guest_tables.h"

namespace {

// As many streams as a C library opens at once.
constexpr size_t STREAMS_MAX = FOPEN_MAX;

std::map<uint32_t, FILE*> streams;

// The stream of the handle in the slot; an unknown handle fails the run.
FILE* stream_of(GuestCall* call, int slot) {
    const auto at = streams.find(call_handle(call, slot));
    if (at != streams.end()) return at->second;
    call->bad_handle = true;
    return nullptr;
}

// The modes of fopen: r, w or a, then at most one "+" and one "b" (or the
// "t" of DOS, which means nothing here) in either order.
bool valid_mode(const std::string& mode, std::string* plain) {
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    bool plus = false, kind = false;
    *plain = mode.substr(0, 1);
    for (size_t i = 1; i < mode.size(); ++i) {
        const char c = mode[i];
        if (c == '+' && !plus) {
            plus = true;
            *plain += '+';
        } else if ((c == 'b' || c == 't') && !kind) {
            kind = true;
        } else {
            return false;
        }
    }
    return true;
}

// 130
uint16_t open_stream(GuestCall* call) {
    std::string mode;
    if (streams.size() >= STREAMS_MAX || !valid_mode(call_text(call, 1), &mode)) return GUEST_OK;
    FILE* f = std::fopen(call_text(call, 0).c_str(), (mode + "e").c_str());
    if (!f) return GUEST_OK;
    const uint32_t handle = guest_new_handle();
    streams[handle] = f;
    call->reply->result = int32_t(handle);
    return GUEST_OK;
}

// 132: the handle is taken back, whatever fclose says.
uint16_t close_stream(GuestCall* call) {
    FILE* f = stream_of(call, 0);
    if (!f) return GUEST_FAILED;
    streams.erase(call_handle(call, 0));
    call->reply->result = std::fclose(f);
    return GUEST_OK;
}

// The arguments of a format from slots 2 to 7, up to the first empty one;
// a slot of another kind (bytes, a buffer, a handle) fits no conversion.
bool format_arguments(const GuestCall* call, std::vector<MsgArg>* args) {
    for (int i = 2; i < GUEST_SLOTS; ++i) {
        const GuestSlot& s = call->request->slots[i];
        if (s.tag == GUEST_SLOT_EMPTY) break;
        if (s.tag == GUEST_SLOT_NUMBER)
            args->emplace_back(static_cast<long long>(s.number));
        else if (s.tag == GUEST_SLOT_REAL)
            args->emplace_back(s.real);
        else if (s.tag == GUEST_SLOT_TEXT)
            args->emplace_back(s.data.c_str());
        else
            return false;
    }
    return true;
}

// The text of the format with the slots; false for a mismatch.
bool formatted(const GuestCall* call, std::string* text) {
    std::vector<MsgArg> args;
    if (!format_arguments(call, &args)) return false;
    char out[FORMAT_MAX + 1];
    bool mismatch = false;
    const size_t n = format_message(out, sizeof out, call_text(call, 1).c_str(), args.data(),
                                    args.size(), &mismatch);
    if (mismatch) return false;
    text->assign(out, n);
    return true;
}

// 131
uint16_t print_stream(GuestCall* call) {
    FILE* f = stream_of(call, 0);
    std::string text;
    if (!f || !formatted(call, &text)) return GUEST_FAILED;
    call->reply->result = std::fputs(text.c_str(), f) < 0 ? -1 : int32_t(text.size());
    return GUEST_OK;
}

// 156
uint16_t print_buffer(GuestCall* call) {
    std::string text;
    if (!formatted(call, &text)) return GUEST_FAILED;
    call_put_text(call, 0, -1, text);
    const uint32_t capacity = call->request->slots[0].size;
    call->reply->result = int32_t(capacity == 0 ? 0 : std::min<size_t>(text.size(), capacity - 1));
    return GUEST_OK;
}

// 133, 134, 135 and 142: a function of the stream alone.
using StreamFunction = long (*)(FILE*);
template <StreamFunction function> uint16_t on_stream(GuestCall* call) {
    FILE* f = stream_of(call, 0);
    if (!f) return GUEST_FAILED;
    call->reply->result = int32_t(function(f));
    return GUEST_OK;
}
constexpr StreamFunction END_OF_FILE = [](FILE* f) { return long(std::feof(f)); };
constexpr StreamFunction FLUSH = [](FILE* f) { return long(std::fflush(f)); };
constexpr StreamFunction GET_CHARACTER = [](FILE* f) { return long(std::fgetc(f)); };
// A position beyond 32 bits reads as the error -1.
constexpr StreamFunction TELL = [](FILE* f) {
    const long at = std::ftell(f);
    return at > 2147483647L ? -1L : at;
};

// 136: result 1 when a line (or part of one) was read, 0 at the end.
uint16_t get_line(GuestCall* call) {
    FILE* f = stream_of(call, 2);
    uint32_t size = 0;
    if (!f || !call_buffer_size(call, 0, 1, &size)) return GUEST_FAILED;
    if (size == 0) return GUEST_OK;
    std::vector<char> line(size);
    if (!std::fgets(line.data(), int(size), f)) return GUEST_OK;
    call_put_text(call, 0, 1, line.data());
    call->reply->result = 1;
    return GUEST_OK;
}

uint16_t put_character(GuestCall* call) {
    FILE* f = stream_of(call, 1);
    if (!f) return GUEST_FAILED;
    call->reply->result = std::fputc(call_number(call, 0) & 0xFF, f);
    return GUEST_OK;
}

uint16_t put_text(GuestCall* call) {
    FILE* f = stream_of(call, 1);
    if (!f) return GUEST_FAILED;
    call->reply->result = std::fputs(call_text(call, 0).c_str(), f);
    return GUEST_OK;
}

// Item size times count within `room`; false when negative or larger.
bool items_fit(const GuestCall* call, int size_slot, size_t room, size_t* bytes) {
    const int32_t size = call_number(call, size_slot), count = call_number(call, size_slot + 1);
    if (size < 0 || count < 0) return false;
    const unsigned long long total = (unsigned long long)size * (unsigned long long)count;
    if (total > room) return false;
    *bytes = size_t(total);
    return true;
}

// 139
uint16_t read_items(GuestCall* call) {
    FILE* f = stream_of(call, 3);
    size_t bytes = 0;
    if (!f || !items_fit(call, 1, call->request->slots[0].size, &bytes)) return GUEST_FAILED;
    const int32_t size = call_number(call, 1);
    std::string data(bytes, '\0');
    const size_t items =
        size == 0 ? 0 : std::fread(data.data(), size_t(size), bytes / size_t(size), f);
    data.resize(items * size_t(size));
    call_put_bytes(call, 0, data);
    call->reply->result = int32_t(items);
    return GUEST_OK;
}

// 143
uint16_t write_items(GuestCall* call) {
    FILE* f = stream_of(call, 3);
    const std::string& data = call_text(call, 0);
    size_t bytes = 0;
    if (!f || !items_fit(call, 1, data.size(), &bytes)) return GUEST_FAILED;
    const int32_t size = call_number(call, 1);
    call->reply->result =
        size == 0 ? 0 : int32_t(std::fwrite(data.data(), size_t(size), bytes / size_t(size), f));
    return GUEST_OK;
}

// 141
uint16_t seek(GuestCall* call) {
    FILE* f = stream_of(call, 0);
    if (!f) return GUEST_FAILED;
    const int32_t origin = call_number(call, 2);
    const int whence = origin == 0   ? SEEK_SET
                       : origin == 1 ? SEEK_CUR
                       : origin == 2 ? SEEK_END
                                     : -1;
    call->reply->result = whence < 0 ? -1 : std::fseek(f, call_number(call, 1), whence);
    return GUEST_OK;
}

uint16_t remove_file(GuestCall* call) {
    call->reply->result = std::remove(call_text(call, 0).c_str());
    return GUEST_OK;
}

uint16_t unget_character(GuestCall* call) {
    FILE* f = stream_of(call, 1);
    if (!f) return GUEST_FAILED;
    call->reply->result = std::ungetc(call_number(call, 0) & 0xFF, f);
    return GUEST_OK;
}

// One conversion of a scanning format.
struct ScanStep {
    std::string literal; // what comes before it, as fscanf matches it
    char kind;           // 'i' whole number, 'r' real, 's' word, 'c' characters, 0 none
    bool suppressed;
    int width; // 0: none given
    char letter;
    int slot; // the slot it fills, -1 when suppressed
};

// The steps of a format and the slots they fill (2 to 7): false for a
// conversion that is not supported (%n, %[, %p, ...) or a slot that does
// not fit it.
bool scan_steps(const GuestCall* call, std::vector<ScanStep>* steps, std::string* tail) {
    const std::string& format = call_text(call, 1);
    int slot = 2;
    std::string literal;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            literal += "%%";
            ++i;
            continue;
        }
        ScanStep step{literal, 0, false, 0, 0, -1};
        literal.clear();
        size_t j = i + 1;
        if (j < format.size() && format[j] == '*') {
            step.suppressed = true;
            ++j;
        }
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && step.width < 100000)
            step.width = step.width * 10 + (format[j++] - '0');
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h'))
            ++j;
        if (j >= format.size()) return false;
        step.letter = format[j];
        switch (step.letter) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            step.kind = 'i';
            break;
        case 'f':
        case 'e':
        case 'g':
        case 'E':
        case 'G':
            step.kind = 'r';
            break;
        case 's':
            step.kind = 's';
            break;
        case 'c':
            step.kind = 'c';
            break;
        default:
            return false;
        }
        i = j;
        if (!step.suppressed) {
            if (slot >= GUEST_SLOTS) return false;
            const GuestSlot& s = call->request->slots[slot];
            const uint8_t wanted = step.kind == 'i'   ? GUEST_SLOT_NUMBER_OUT
                                   : step.kind == 'r' ? GUEST_SLOT_REAL_OUT
                                                      : GUEST_SLOT_BUFFER;
            if (s.tag != wanted) return false;
            const int room = int(std::min<uint32_t>(s.size, 100000));
            if (step.kind == 's') {
                if (room < 2) return false;
                if (step.width == 0 || step.width > room - 1) step.width = room - 1;
            }
            if (step.kind == 'c') {
                if (step.width == 0) step.width = 1;
                if (step.width > room) return false;
            }
            step.slot = slot++;
        }
        steps->push_back(step);
    }
    *tail = literal;
    return true;
}

// One step through fscanf with a conversion built here, never the guest's
// own: 1 when it matched (and stored its value, unless suppressed), 0 when
// the input did not match, EOF when it ended first.
int scan_step(FILE* f, GuestCall* call, const ScanStep& step) {
    std::string conversion = step.literal + "%";
    if (step.suppressed) conversion += '*';
    if (step.width > 0) conversion += std::to_string(step.width);
    if (step.kind == 'i')
        conversion += "ll";
    else if (step.kind == 'r')
        conversion += 'l';
    conversion += step.letter;
    if (step.suppressed) {
        // A suppressed conversion stores nothing to count: the position
        // after it tells whether it matched.
        int consumed = -1;
        conversion += "%n";
        const int n = std::fscanf(f, conversion.c_str(), &consumed);
        return n == EOF ? EOF : consumed >= 0 ? 1 : 0;
    }
    int n = 0;
    if (step.kind == 'i') {
        const bool is_signed = step.letter == 'd' || step.letter == 'i';
        long long v = 0;
        unsigned long long u = 0;
        n = is_signed ? std::fscanf(f, conversion.c_str(), &v)
                      : std::fscanf(f, conversion.c_str(), &u);
        const unsigned long long bits = is_signed ? static_cast<unsigned long long>(v) : u;
        if (n == 1) call_put_number(call, step.slot, int32_t(uint32_t(bits)));
    } else if (step.kind == 'r') {
        double d = 0;
        n = std::fscanf(f, conversion.c_str(), &d);
        if (n == 1) call_put_real(call, step.slot, d);
    } else {
        std::string text(size_t(step.width) + 1, '\0');
        n = std::fscanf(f, conversion.c_str(), text.data());
        if (n == 1) {
            text.resize(step.kind == 's' ? text.find('\0') : size_t(step.width));
            call_put_bytes(call, step.slot, text);
        }
    }
    return n;
}

// 140: result: the values stored, or EOF when the input ended before any.
uint16_t scan_stream(GuestCall* call) {
    FILE* f = stream_of(call, 0);
    std::vector<ScanStep> steps;
    std::string tail;
    if (!f || !scan_steps(call, &steps, &tail)) return GUEST_FAILED;
    int stored = 0;
    size_t done = 0;
    bool ended = false;
    for (const ScanStep& step : steps) {
        const int n = scan_step(f, call, step);
        if (n == EOF) ended = stored == 0;
        if (n != 1) break;
        ++done;
        if (!step.suppressed) ++stored;
    }
    // What follows the last conversion is matched too, as fscanf would.
    if (done == steps.size() && !tail.empty()) {
        int consumed = -1;
        std::fscanf(f, (tail + "%n").c_str(), &consumed);
    }
    call->reply->result = ended ? EOF : stored;
    return GUEST_OK;
}

const GuestRequestRow ROWS[] = {
    {130, "TT", open_stream},     {131, "HT", print_stream},
    {132, "H", close_stream},     {133, "H", on_stream<END_OF_FILE>},
    {134, "H", on_stream<FLUSH>}, {135, "H", on_stream<GET_CHARACTER>},
    {136, "BNH", get_line},       {137, "NH", put_character},
    {138, "TH", put_text},        {139, "BNNH", read_items},
    {140, "HT", scan_stream},     {141, "HNN", seek},
    {142, "H", on_stream<TELL>},  {143, "DNNH", write_items},
    {144, "T", remove_file},      {145, "NH", unget_character},
    {156, "BT", print_buffer},
};

} // namespace

const GuestRequestTable guest_file_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};
