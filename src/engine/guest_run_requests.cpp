// The requests about the run itself: the guest's arguments, the running
// inference, the conclusions, pictures and text files, the search path and
// the Esc check. The requests that draw or work with the menus fail here:
// without a screen there is nothing to draw on and no user turn to give.
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/consult_io.h"
#include "engine/eval.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "engine/guest_tables.h"
#include "engine/run.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/inherit.h"
#include "model/objects.h"

namespace {

// 96: argument n (from 1); out of range, or a size of 0, leaves the buffer
// as it was.
uint16_t argument(GuestCall* call) {
    const GuestRun* run = guest_current();
    const int32_t n = call_number(call, 0);
    uint32_t size = 0;
    if (!run || n < 1 || size_t(n) > run->arguments.size()) return GUEST_FAILED;
    if (!call_buffer_size(call, 1, 2, &size) || size == 0) return GUEST_FAILED;
    call_put_text(call, 1, 2, run->arguments[size_t(n - 1)]);
    return GUEST_OK;
}

// 106
uint16_t picture(GuestCall* call) {
    io_show_picture(call_text(call, 0));
    return GUEST_OK;
}

// 107
uint16_t text_file(GuestCall* call) {
    const std::string& name = call_text(call, 0);
    if (!io_show_text(name)) conclusion_message(msg(1032, name));
    return GUEST_OK;
}

// 110
uint16_t has_information(GuestCall*) {
    const Attribute* a = guest_pursued_attribute();
    return a && !property_text(a, PROP_INFO_TEXT).empty() ? GUEST_OK : GUEST_FAILED;
}

// 112
uint16_t stop_inference(GuestCall*) {
    if (!current_run) return GUEST_FAILED;
    stop_run();
    return GUEST_OK;
}

// 113
uint16_t conclusion(GuestCall* call) {
    conclusion_message(call_text(call, 0));
    return GUEST_OK;
}

// 118: the attribute whose expression is being evaluated.
uint16_t subject(GuestCall* call) {
    if (!call_empty_buffer(call, 0, 1)) return GUEST_FAILED;
    const Attribute* a = published_subject;
    if (!a) return GUEST_FAILED;
    const std::string name = a->name ? attribute_name(a) : GENERAL_ATTRIBUTE_NAME;
    call_put_text(call, 0, 1, object_name(a->owner) + " | " + name);
    return GUEST_OK;
}

// 146
uint16_t directory_count(GuestCall* call) {
    call->reply->result = search_directory_count();
    return GUEST_OK;
}

// 147
uint16_t directory(GuestCall* call) {
    if (!call_empty_buffer(call, 0, 1)) return GUEST_FAILED;
    std::string prefix;
    if (!search_directory(call_number(call, 2), &prefix)) return GUEST_FAILED;
    call_put_text(call, 0, 1, prefix);
    return GUEST_OK;
}

// 155: 0 when the user chose to stop.
uint16_t keep_going_check(GuestCall* call) {
    call->reply->result = dialog_keep_going() ? 1 : 0;
    return GUEST_OK;
}

uint16_t no_screen(GuestCall*) {
    return GUEST_FAILED;
}

const GuestRequestRow ROWS[] = {
    {94, "", no_screen},
    {95, "", no_screen},
    {96, "NBN", argument},
    {97, "", no_screen},
    {98, "", no_screen},
    {99, "", no_screen},
    {106, "T", picture},
    {107, "T", text_file},
    {108, "", no_screen},
    {109, "", no_screen},
    {110, "", has_information},
    {112, "", stop_inference},
    {113, "T", conclusion},
    {114, "", no_screen},
    {115, "", no_screen},
    {118, "BN", subject},
    {146, "", directory_count},
    {147, "BNN", directory},
    {155, "", keep_going_check},
    {REQUEST_READ_MEMORY, "", no_screen},
    {REQUEST_WRITE_MEMORY, "", no_screen},
};

} // namespace

const GuestRequestTable guest_run_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};

Attribute* guest_pursued_attribute() {
    if (!current_run) return nullptr;
    for (ListNode* n = list_last(current_run->in_progress); n; n = node_prev(n))
        if (node_tag(n) == PROGRESS_GOAL)
            if (const Goal* g = node_item<const Goal>(n)) return g->goal_attribute;
    return nullptr;
}
