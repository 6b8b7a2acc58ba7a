// Conversions between texts and numbers for guests, in the C locale, and
// the version of the interface.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/guest_requests.h"
#include "engine/guest_tables.h"
#include "expr/keywords.h"
#include "model/names.h"

namespace {

// 121: the truth keywords; "unknown" and anything else fail.
uint16_t truth_value(GuestCall* call) {
    const int code = lookup_keyword(TruthValues, call_text(call, 0).c_str());
    if (code != 0 && code != 1) return GUEST_FAILED;
    // TruthValues gives true 0 and false 1; the guest gets 1 for true.
    call->reply->result = code == 0 ? 1 : 0;
    return GUEST_OK;
}

// 122: leading blanks and tabs, a sign, digits; held within 32 bits.
uint16_t whole_number(GuestCall* call) {
    const std::string& text = call_text(call, 0);
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) i = text.size();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    call->reply->result = int32_t(value);
    return GUEST_OK;
}

// 123: the text as a real; what does not read as one is 0.
uint16_t real_number(GuestCall* call) {
    if (!call_has(call, 1)) return GUEST_FAILED;
    call_put_real(call, 1, std::strtod(call_text(call, 0).c_str(), nullptr));
    return GUEST_OK;
}

// 124
uint16_t same_names(GuestCall* call) {
    return names_equal(call_text(call, 0).c_str(), call_text(call, 1).c_str()) ? GUEST_OK
                                                                               : GUEST_FAILED;
}

uint16_t put_formatted(GuestCall* call, const std::string& text) {
    if (!call_empty_buffer(call, 1, 2)) return GUEST_FAILED;
    call_put_text(call, 1, 2, text);
    return GUEST_OK;
}

// 125
uint16_t truth_text(GuestCall* call) {
    return put_formatted(call, call_number(call, 0) ? "true" : "false");
}

// 126
uint16_t number_text(GuestCall* call) {
    return put_formatted(call, std::to_string(call_number(call, 0)));
}

// 127: "%-42.18G" less its trailing blanks.
uint16_t real_text(GuestCall* call) {
    char text[64];
    std::snprintf(text, sizeof text, "%-42.18G", call_real(call, 0));
    std::string out = text;
    out.erase(out.find_last_not_of(' ') + 1);
    return put_formatted(call, out);
}

// 128: the 32 bits in hexadecimal.
uint16_t hex_text(GuestCall* call) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", unsigned(uint32_t(call_number(call, 0))));
    return put_formatted(call, text);
}

// 129
uint16_t version(GuestCall* call) {
    call->reply->result = GUEST_PROTOCOL_VERSION;
    return GUEST_OK;
}

const GuestRequestRow ROWS[] = {
    {121, "T", truth_value}, {122, "T", whole_number}, {123, "Tq", real_number},
    {124, "TT", same_names}, {125, "NBN", truth_text}, {126, "NBN", number_text},
    {127, "RBN", real_text}, {128, "NBN", hex_text},   {129, "", version},
};

} // namespace

const GuestRequestTable guest_text_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};
