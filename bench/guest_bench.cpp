// Guest programs: a function call as a knowledge base makes it (start, the
// arguments, the result, the end of the process), the round trip of one
// service request over the channel, and the cost of one call of an
// expression that calls a guest which starts for every call against one
// that stays running, in C and in Python, beside a built-in function.
// Medians of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/eval.h"
#include "engine/goals.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "expr/parser.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/list.h"
#include "model/objects.h"
#include "model/words.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "timing.h"

namespace {

// Returns the total for all the calls; the caller divides by the number of calls.
double seconds_of(void (*work)(), int times) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The expected answer is (3 + 4 + 8) / 3 = 5. A wrong or failed call is reported on stderr, but
// the timing goes on.
void call_function() {
    std::string result;
    if (!run_guest("average", {"3", "4", "8"}, nullptr, &result) || result != "5")
        std::fprintf(stderr, "guest_bench: the function call failed\n");
}

// Both the count sent to the guest and the divisor of the round-trip time, so the two cannot drift
// apart.
const int REQUESTS = 20000;

void many_requests() {
    std::string result;
    if (!run_guest("probe", {"mode:repeat:" + std::to_string(REQUESTS)}, nullptr, &result))
        std::fprintf(stderr, "guest_bench: the requests failed\n");
}

// The same guest with no repeats: its time is what starting and ending the process costs, to be
// taken off the time of many_requests.
void no_requests() {
    std::string result;
    run_guest("probe", {"mode:repeat:0"}, nullptr, &result);
}

// One call of the expression, as a rule's conclusion evaluates it.
double seconds_per_evaluation(const char* text, int times) {
    List* e = list_create();
    if (!parse_expression(e, text)) {
        std::fprintf(stderr, "guest_bench: %s does not parse\n", text);
        return 0;
    }
    EvalStack stack;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; ++i) {
        stack.clear();
        evaluate_expression(&stack, e, nullptr, nullptr, false, nullptr);
        if ((stack.size() != 1 || !stack[0].word || word_text(stack[0].word) != "4") && i == 0)
            std::fprintf(stderr, "guest_bench: %s gave no 4\n", text);
    }
    const double seconds = seconds_since(start) / times;
    release_expression(e);
    return seconds;
}

// One consultation of CONSULTATION_CALLS goals, each an attribute whose
// formula is the function's call; its time divided by the calls.
constexpr int CONSULTATION_CALLS = 1000;

double seconds_per_consulted_call(const char* function) {
    kb_new();
    current_kb_path = WYNDRELL_GUESTS_DIR "/bench.kb";
    Object* o = object_new();
    object_set_name(o, "o");
    std::vector<Goal*> goals;
    for (int i = 1; i <= CONSULTATION_CALLS; ++i) {
        Attribute* a = attribute_new(o);
        attribute_set_name(a, ("x" + std::to_string(i)).c_str());
        List* e = list_create();
        const std::string call = std::string(function) + "(" + std::to_string(i) + ")";
        parse_expression(e, call);
        property_set_expression(a, PROP_FORMULA, true, e);
        Goal* g = goal_new();
        goal_set_attribute(g, a);
        goals.push_back(g);
    }
    const Clock::time_point start = Clock::now();
    attempt_goals(goals);
    return seconds_since(start) / CONSULTATION_CALLS;
}

struct PerCall {
    const char* what;
    const char* expression;
    int times;
    const char* target;
    std::vector<double> us;
};

} // namespace

int main() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    lists_init();
    kb_new();
    scratch_dir_create();
    guest_channel_requests();
    Services record = services_with(&Services::external_function, &GUEST_EXTERNAL_FUNCTION);
    record.kb_closing = {&GUESTS_END_STAYING};
    services_use(record);
    current_kb_path = WYNDRELL_GUESTS_DIR "/bench.kb";

    std::vector<double> calls, trips;
    for (int round = 0; round < 7; ++round) {
        const int times = 200;
        calls.push_back(seconds_of(call_function, times) / times * 1e3);
        const double base = seconds_of(no_requests, 5) / 5;
        const double with = seconds_of(many_requests, 1);
        trips.push_back((with - base) / REQUESTS * 1e6);
    }
    std::printf("guest function call (start, arguments, result, exit): %.3f ms median of 7 rounds "
                "of 200 (target under 2 ms)\n",
                median(calls));
    std::printf(
        "service request round trip: %.2f us median of 7 rounds of %d (target under 20 us)\n",
        median(trips), REQUESTS);

    PerCall per_call[] = {
        {"built-in function", "sqrt(16)", 1000, "", {}},
        {"C guest started for each call", "average(3, 5)", 200, "", {}},
        {"C guest that stays", "median(3, 4, 5)", 1000, " (target at most 20 us)", {}},
        {"Python guest started for each call", "pyavg(3, 5)", 20, "", {}},
        {"Python guest that stays", "pymedian(3, 4, 5)", 1000, " (target at most 200 us)", {}},
    };
    for (int round = 0; round < 7; ++round)
        for (PerCall& p : per_call)
            p.us.push_back(seconds_per_evaluation(p.expression, p.times) * 1e6);
    const double builtin = median(per_call[0].us);
    for (const PerCall& p : per_call)
        std::printf("one call of %s, %s: %.2f us median of 7 rounds of %d, %.0f times the "
                    "built-in%s\n",
                    p.expression, p.what, median(p.us), p.times, median(p.us) / builtin, p.target);
    // The same consultation with a built-in function and with staying
    // guests: the guests' cost as a multiple of the built-in's.
    std::vector<double> builtin_consulted, c_consulted, python_consulted;
    for (int round = 0; round < 7; ++round) {
        builtin_consulted.push_back(seconds_per_consulted_call("sqrt") * 1e6);
        c_consulted.push_back(seconds_per_consulted_call("median") * 1e6);
        python_consulted.push_back(seconds_per_consulted_call("pymedian") * 1e6);
    }
    const double base = median(builtin_consulted);
    std::printf("a consultation of %d goals whose formulas call a function, per call: built-in "
                "sqrt %.2f us, staying C median %.2f us (%.1f times), staying Python pymedian "
                "%.2f us (%.1f times), medians of 7 rounds\n",
                CONSULTATION_CALLS, base, median(c_consulted), median(c_consulted) / base,
                median(python_consulted), median(python_consulted) / base);
    guests_end_staying();
    scratch_dir_remove();
    return 0;
}
