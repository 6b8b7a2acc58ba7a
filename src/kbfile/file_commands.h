// The commands of the File menu that open, create, save, close and tidy the
// knowledge base, and read and save facts, by their command numbers. Each
// gives true when it did its work. They reach the user through the model's
// dialogs (model/dialogs.h).
#pragma once

#include <string>

// What the parts above add to the file commands, through the services
// record (null: nothing to do).
struct KbFileHooks {
    // Run before the knowledge base is thrown away (Open, New, Close,
    // Revert): the user interface closes every window and forgets the
    // cached messages.
    void (*discard)(void* context) = nullptr;
    // Run after a knowledge base was opened (the guest programs check what
    // it calls).
    void (*opened)(void* context) = nullptr;
};
// The hooks that add nothing.
extern const KbFileHooks NO_KB_FILE_HOOKS;
// Throws the knowledge base away: the discard hook, every pool reset, an
// empty knowledge base without a path. False when kb_new fails.
bool kb_discard();

// Before the knowledge base is saved over the file of a damaged load: asks
// whether saving over it may keep less, and keeps the file as it was as
// NAME~ (a warning when that fails). False when the save must not go on.
bool kb_keep_damaged_file(const std::string& path);

bool command_startup_open(); // 0: an empty knowledge base, then Open
bool command_offer_save();   // 1: offer to save changes
bool command_open();         // 2
bool command_new();          // 3
bool command_save_as();      // 4
bool command_read_facts();   // 5
bool command_save_facts();   // 6
bool command_close();        // 34
bool command_save();         // 35
bool command_revert();       // 36
bool command_clean_up();     // 41

// A fact-file name a guest program hands over: it replaces the dialogs of
// the next Read facts or Save facts, which then show no notice or warning.
extern std::string guest_fact_path;
