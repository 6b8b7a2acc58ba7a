/*
 * Hands the clause text to the io call its relation selects; a false return from TEXT or RUN
 * becomes a message naming that text.
 */
#include "engine/actions.h"

#include "core/msg.h"
#include "engine/consult_io.h"
#include "engine/run.h"
#include "model/records.h"

void perform_action(uint16_t relation, const std::string& text) {
    switch (relation) {
    case REL_SHOW:
        io_show_picture(text);
        break;
    case REL_TEXT:
        if (!io_show_text(text)) conclusion_message(msg(Msg::text_file_not_opened, text));
        break;
    case REL_RUN:
        if (!io_run_command(text)) conclusion_message(msg(Msg::command_not_run, text));
        break;
    // Any other relation does nothing and reports nothing.
    default:
        break;
    }
}
