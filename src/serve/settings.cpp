/*
 * Turns the server's arguments into settings in one pass from left to right. An option writes its
 * field as soon as its value is accepted, so the last of a repeated option wins and a failure
 * leaves the earlier ones written. An argument that does not begin with a dash is looked up as a
 * knowledge base and added to the list. The first problem is reported and ends the reading, with a
 * status that tells wrong usage from a knowledge base that cannot be had.
 */
#include "serve/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/batch.h"
#include "batch/input_files.h"
#include "core/msg.h"
#include "core/startup.h"

namespace {

// A whole number from low to high; false when the text is not one.
bool whole_number(const std::string& text, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
    // refused; errno catches a value too large for a long. Empty text needs its own test, as it
    // would otherwise read as 0 and pass where low is 0.
    if (text.empty() || *end || errno || n < low || n > high) return false;
    *out = n;
    return true;
}

// ADDRESS:PORT, PORT, or [IPV6]:PORT.
bool listen_address(const std::string& text, std::string* address, int* port) {
    // A port alone keeps the address already set: "9000" changes only the number.
    std::string host = *address, number = text;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find("]:");
        if (close == std::string::npos) return false;
        // In "[::1]:8080" the "]:" is found at 4, so the host is the 3 characters from 1, "::1",
        // and the number starts at 6.
        host = text.substr(1, close - 1);
        number = text.substr(close + 2);
    } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        number = text.substr(colon + 1);
    }
    long n = 0;
    if (host.empty() || !whole_number(number, 0, 65535, &n)) return false;
    *address = host;
    *port = int(n);
    return true;
}

struct NumberOption {
    const char* name;
    long low, high;
    // A pointer to member lets one piece of code store the value of each option in the table; the
    // field must be a size_t, so idle_seconds, an int, cannot go here.
    size_t ServeSettings::*field;
};

const NumberOption NUMBER_OPTIONS[] = {
    {"--sessions", 1, 100000, &ServeSettings::max_sessions},
    {"--max-body", 1024, 64L << 20, &ServeSettings::max_body},
    {"--max-answers", 1, 10000000, &ServeSettings::max_answers},
    {"--max-answer-length", 1, 1L << 20, &ServeSettings::max_answer_length},
};

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The defaults in parentheses are written by hand and must follow the initial values in
// ServeSettings, such as 900 for 15 * 60 and 65536 for 64 * 1024.
std::string serve_help() {
    return "Usage: wyndrell serve KB... [OPTION ...]\n"
           "Offers each knowledge base named to web browsers: a page for people and a JSON API\n"
           "(see /usr/share/doc/wyndrell/docs/serve.md). Each consultation runs in a process of\n"
           "its own.\n\n"
           "  --listen ADDRESS:PORT   where to listen (127.0.0.1:8080; [::1]:8080 for IPv6)\n"
           "  --sessions N            consultations at once (64)\n"
           "  --idle SECONDS          a consultation unused this long ends (900)\n"
           "  --max-body BYTES        the largest request body taken (65536)\n"
           "  --max-answers N         answers one consultation may take (1000)\n"
           "  --max-answer-length N   bytes of one answer's value (4096)\n"
           "  --allow-guests          let consultations run guest programs (off)\n"
           "  --help                  print this help and exit\n";
}

bool serve_settings_read(const std::vector<std::string>& arguments, ServeSettings* s, int* status) {
    *status = BATCH_USAGE;
    // The status already says wrong usage, so the early returns below leave it alone, except where
    // a knowledge base is not found.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Moves i on to the value, so that the loop does not read it again as an argument; a still
        // refers to the option's name for the messages.
        auto value = [&](std::string* out) {
            if (i + 1 >= arguments.size()) {
                batch_error(msg(Msg::option_needs_value, a));
                return false;
            }
            *out = arguments[++i];
            return true;
        };
        std::string v;
        if (a == "--listen") {
            if (!value(&v)) return false;
            if (!listen_address(v, &s->address, &s->port)) {
                batch_error(msg(Msg::serve_address_invalid, v));
                return false;
            }
            continue;
        }
        if (a == "--idle") {
            long n = 0;
            if (!value(&v)) return false;
            if (!whole_number(v, 1, 7 * 24 * 3600, &n)) {
                batch_error(msg(Msg::serve_number_invalid, a, 1, 7 * 24 * 3600, v));
                return false;
            }
            s->idle_seconds = int(n);
            continue;
        }
        if (a == "--allow-guests") {
            s->allow_guests = true;
            continue;
        }
        const NumberOption* option = nullptr;
        for (const NumberOption& o : NUMBER_OPTIONS)
            if (a == o.name) option = &o;
        if (option) {
            long n = 0;
            if (!value(&v)) return false;
            if (!whole_number(v, option->low, option->high, &n)) {
                // The casts to int lose nothing while the bounds in the table fit one; the largest
                // is 64 << 20, or 67108864.
                batch_error(
                    msg(Msg::serve_number_invalid, a, int(option->low), int(option->high), v));
                return false;
            }
            s->*(option->field) = size_t(n);
            continue;
        }
        if (!a.empty() && a[0] == '-') {
            batch_error(msg(Msg::unknown_option, a));
            return false;
        }
        std::string path;
        if (!find_knowledge_base(a, &path)) {
            const std::string problem = input_file_problem(a);
            batch_error(problem.empty() ? msg(Msg::kb_not_found, a)
                                        : msg(Msg::kb_not_loaded_because, a, problem));
            *status = BATCH_INPUT;
            return false;
        }
        const ServedBase base{base_name(path), path};
        // Bases are told apart by file name alone, so a/x.kb and b/x.kb clash, and so does one
        // file named twice.
        for (const ServedBase& b : s->bases)
            if (b.name == base.name) {
                batch_error(msg(Msg::serve_kb_names_clash, base.name, b.path, base.path));
                return false;
            }
        s->bases.push_back(base);
    }
    if (s->bases.empty()) {
        batch_error(msg(Msg::serve_kbs_needed));
        return false;
    }
    *status = 0;
    return true;
}
