/*
 * Runs two forms, one for the inference options and one for the page setup, on the same three-key
 * bar. Each command copies the current settings into the form as text, lets the user edit that
 * copy, and writes it back only when the form was saved, so cancelling leaves the settings alone.
 * While the form is up, the choose callbacks step a field to its next value and the check
 * callbacks test the typed numbers. Reading back tests the text again and skips numbers that do
 * not read.
 */
#include "ui/options_dialog.h"

#include "core/resource.h"
#include "expr/keywords.h"
#include "expr/option_words.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/words.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/viewer.h"
#include "ui/whole_number.h"

namespace {

constexpr uint16_t TOLERANCE = 610;
constexpr long PAGE_SETUP_MIN = 10, PAGE_SETUP_MAX = 32767;

// Works from the text shown in the field and not from the stored option, so repeated choices step
// on from each other before anything is saved. Real-valued options have no next value and are left
// for typing.
void toggle(Form* form, int field) {
    const uint16_t tag = form->fields[size_t(field)].number;
    const OptionInfo* o = option_info(tag);
    if (!o) return;
    const std::string now = field_value(form, field);
    std::string next;
    switch (o->kind) {
    case OPTION_YES_NO:
        next = lookup_keyword(YesNo, now.c_str()) == 1 ? "no" : "yes";
        break;
    case OPTION_FORWARD_ORDER:
        next = lookup_keyword(ForwardOrder, now.c_str()) == 1 ? "attribute" : "rule";
        break;
    case OPTION_COMBINING: {
        uint16_t method = 1;
        bool local = false;
        lookup_combining(now.c_str(), &method, &local);
        // The step wraps within 0 to 5: method 1 goes to 2, and 5 goes to (5 + 1) % 6 = 0.
        next = combining_name(uint16_t((method + 1) % 6), true);
        break;
    }
    case OPTION_REAL:
        return;
    }
    set_field_value(form, field, next);
}

void choose(Form* form) {
    if (form->chosen >= 0) toggle(form, form->chosen);
}

// The tolerance must read as a number, whenever it is left.
bool check(Form* form, bool) {
    // Only the current field is tested, so leaving another field passes even if the tolerance
    // holds bad text.
    if (form->current < 0 || form->fields[size_t(form->current)].number != TOLERANCE) return true;
    double value = 0;
    const std::string text = field_value(form, form->current);
    if (text.find_first_not_of(' ') != std::string::npos &&
        text_reads_as_number(text.c_str(), &value))
        return true;
    show_warning(Msg::tolerance_not_number);
    return false;
}

// Lines per page and columns: whole numbers, as the printout is laid out
// with at least ten of each.
bool check_page_setup(Form* form, bool) {
    if (form->current < 0) return true;
    const uint16_t field = form->fields[size_t(form->current)].number;
    if (field != 1 && field != 2) return true;
    return whole_number_accepted(field_value(form, form->current), PAGE_SETUP_MIN, PAGE_SETUP_MAX);
}

void choose_page_numbers(Form* form) {
    // Field 3 is the yes/no for page numbers; choosing one of the others changes nothing here.
    if (form->chosen < 0 || form->fields[size_t(form->chosen)].number != 3) return;
    const std::string now = field_value(form, form->chosen);
    set_field_value(form, form->chosen, lookup_keyword(YesNo, now.c_str()) == 1 ? "no" : "yes");
}

// A dialog on a three-key bar: true when F3 saved.
bool run_three_key(Form* form) {
    // The copy is taken here, so callers must have filled in the values before the call.
    form->saved = form->values;
    bool cancelled = false;
    const bool closed = form_modify(form, install_three_key_bar, &cancelled, nullptr, nullptr);
    // The outcome is read before form_close, and both conditions must hold: a form that closed in
    // some other way counts as not saved.
    const bool saved = closed && form->outcome == OUTCOME_ACCEPT;
    form_close(form);
    return saved;
}

} // namespace

void options_to_form(FormValues* values) {
    for (const OptionInfo& o : OPTION_TABLE)
        values->set(o.tag, option_value_text(o.tag));
}

void options_from_form(const FormValues& values) {
    for (const OptionInfo& o : OPTION_TABLE) {
        const std::string text = values.get(o.tag);
        double value = 0;
        switch (o.kind) {
        case OPTION_YES_NO:
            value = lookup_keyword(YesNo, text.c_str()) == 1 ? 1 : 0;
            break;
        case OPTION_FORWARD_ORDER:
            value = lookup_keyword(ForwardOrder, text.c_str()) == 1 ? 1 : 0;
            break;
        case OPTION_REAL:
            // This continues the loop over the options, skipping option_set, so text that is no
            // number leaves the option as it was.
            if (!text_reads_as_number(text.c_str(), &value)) continue;
            break;
        case OPTION_COMBINING: {
            uint16_t method = 1;
            bool local = false;
            lookup_combining(text.c_str(), &method, &local);
            // A combining name not marked local is stored as method 1, whatever method the lookup
            // gave.
            value = local ? method : 1;
            break;
        }
        }
        option_set(o.tag, value);
    }
}

int options_command() {
    Form form;
    form.resource_position = OPTIONS_FORM;
    form.on_choose = choose;
    form.on_check = check;
    options_to_form(&form.values);
    if (!run_three_key(&form)) return 0;
    options_from_form(form.values);
    kb.kb_modified = true;
    show_notice(Msg::options_saved);
    return 1;
}

void page_setup_command() {
    Form form;
    form.resource_position = PAGE_SETUP_FORM;
    form.keep_viewers = true;
    form.on_choose = choose_page_numbers;
    form.on_check = check_page_setup;
    form.values.set(1, std::to_string(desk.page_setup.lines_per_page));
    form.values.set(2, std::to_string(desk.page_setup.columns));
    form.values.set(3, desk.page_setup.page_numbers ? "yes" : "no");
    form.values.set(4, desk.page_setup.header);
    const bool saved = run_three_key(&form);
    // Set before the test for saving, so a cancelled dialog also counts as run.
    desk.page_setup.dialog_run = true;
    if (!saved) return;
    for (uint16_t field : {uint16_t(1), uint16_t(2)}) {
        const std::string text = form.values.get(field);
        // A blank number keeps the present setting, and so does one that read_whole_number turns
        // down.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        long number = 0;
        if (!read_whole_number(text, PAGE_SETUP_MIN, PAGE_SETUP_MAX, &number)) continue;
        (field == 1 ? desk.page_setup.lines_per_page : desk.page_setup.columns) = int(number);
    }
    const std::string numbers = form.values.get(3);
    if (numbers.find_first_not_of(' ') != std::string::npos)
        desk.page_setup.page_numbers = lookup_keyword(YesNo, numbers.c_str()) == 1;
    // The header is taken as it stands, unlike the fields above, so blanking it removes the old
    // one.
    desk.page_setup.header = form.values.get(4);
    show_notice(Msg::page_setup_saved);
}
