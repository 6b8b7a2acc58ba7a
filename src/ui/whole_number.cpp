#include "ui/whole_number.h"

#include <cerrno>
#include <cstdlib>

#include "ui/dialogs.h"

bool read_whole_number(const std::string& text, long low, long high, long* number) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const char* start = text.c_str() + first;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE) return false;
    for (const char* p = end; *p; ++p)
        if (*p != ' ') return false;
    // strtol takes a sign and leading white space other than blanks too;
    // only digits after an optional minus are whole numbers here.
    const char* digits = *start == '-' ? start + 1 : start;
    if (*digits < '0' || *digits > '9') return false;
    if (value < low || value > high) return false;
    if (number) *number = value;
    return true;
}

bool whole_number_accepted(const std::string& text, long low, long high) {
    if (text.find_first_not_of(' ') == std::string::npos ||
        read_whole_number(text, low, high, nullptr))
        return true;
    show_warning(Msg::whole_number_out_of_range, int(low), int(high));
    return false;
}
