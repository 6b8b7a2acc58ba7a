#include "reports/rule_requests.h"

#include <cstdio>
#include <cstdlib>

#include "model/kb.h"
#include "model/list.h"
#include "reports/blocks.h"

namespace {

// The rule's block as the listing writes it, its lines ended by '\n'.
std::string rule_text(const Rule* rule) {
    char* bytes = nullptr;
    size_t size = 0;
    ReportFile out{open_memstream(&bytes, &size), ""};
    if (!out.stream) return "";
    write_rule_block(&out, rule);
    std::fclose(out.stream);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

// 162: the number of rules.
uint16_t rule_count(GuestCall* call) {
    call->reply->result = int32_t(kb_count_rules());
    return GUEST_OK;
}

// 163: N n, B buffer, N size: the n-th rule (from 1, in the order the
// knowledge base holds them) as text; result: its number.
uint16_t rule_at(GuestCall* call) {
    if (!call_empty_buffer(call, 1, 2)) return GUEST_FAILED;
    const int32_t n = call_number(call, 0);
    if (n < 1) return GUEST_FAILED;
    const ListNode* node = list_first(kb.rules);
    for (int32_t i = 1; node && i < n; ++i)
        node = node->next;
    const Rule* rule = node_item<const Rule>(node);
    if (!rule) return GUEST_FAILED;
    call_put_text(call, 1, 2, rule_text(rule));
    call->reply->result = rule->number;
    return GUEST_OK;
}

const GuestRequestRow ROWS[] = {
    {REQUEST_RULE_COUNT, "", rule_count},
    {REQUEST_RULE_TEXT, "NBN", rule_at},
};

} // namespace

const GuestRequestTable guest_rule_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};
