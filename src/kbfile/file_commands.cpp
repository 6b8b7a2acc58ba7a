#include "kbfile/file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <unordered_set>
#include <vector>

#include "core/msg.h"
#include "core/pool.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "kbfile/damaged_file.h"
#include "kbfile/facts.h"
#include "kbfile/kb_file.h"
#include "kbfile/save_file.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/words.h"

std::string guest_fact_path;

namespace {

KbDiscardHook kb_discard_hook = nullptr;
KbOpenedHook kb_opened_hook = nullptr;

// True while the offer's dialog, or the save it started, is still running; a nested call then gets
// true at once instead of a second dialog.
bool offering_save = false;

// Opens the file into a fresh knowledge base; the path is kept only when the
// load succeeded.
bool open_path(const std::string& path) {
    const std::string kept = path; // path may be current_kb_path itself
    // A pipe or a device would be waited on without end, with no Esc to
    // stop it; the knowledge base stays as it is.
    struct stat st {};
    if (stat(kept.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        dialog_warning(2096, kept);
        return false;
    }
    if (!kb_discard()) return false;
    dialog_notice(515, file_name_part(kept));
    if (!kb_load(kept)) {
        dialog_warning(424);
        return false;
    }
    current_kb_path = kept;
    dialog_notice(509);
    if (kb_opened_hook) kb_opened_hook();
    return true;
}

// access also fails for a file that no longer exists, so false covers both a missing file and one
// without read permission.
bool file_readable(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

bool deletable_attribute(const Attribute* a) {
    return a && !a->inherited_from && a->owner && !list_first(a->owner->children) &&
           attribute_unused(a) && !list_first(a->values) && a->property_set == 0;
}

} // namespace

KbOpenedHook kb_opened_install(KbOpenedHook hook) {
    const KbOpenedHook previous = kb_opened_hook;
    kb_opened_hook = hook;
    return previous;
}

KbDiscardHook kb_discard_install(KbDiscardHook hook) {
    // The previous hook goes back to the caller, who can install it again later.
    const KbDiscardHook previous = kb_discard_hook;
    kb_discard_hook = hook;
    return previous;
}

bool kb_discard() {
    // The hook must run before the pools are reset, while whatever it closes can still reach the
    // records. kb_new comes last because the reset would wipe what it makes.
    if (kb_discard_hook) kb_discard_hook();
    pools_reset();
    current_kb_path.clear();
    return kb_new();
}

bool kb_keep_damaged_file(const std::string& path) {
    if (!damaged_file_is(path)) return true;
    const std::string backup = damaged_file_backup_name(path);
    if (!dialog_confirm(2099, file_name_part(path), file_name_part(backup))) return false;
    errno = 0;
    if (damaged_file_keep(path)) return true;
    dialog_warning(2097, backup, std::string(std::strerror(errno ? errno : EIO)));
    return false;
}

bool command_startup_open() {
    if (!kb_new()) return false;
    current_kb_path.clear();
    return command_open();
}

bool command_offer_save() {
    // The memory panic may ask again while the offer is open.
    if (offering_save) return true;
    if (!kb.kb_modified && !kb.facts_modified) return true;
    offering_save = true;
    bool cancelled = false;
    // When only values changed the offer says so: its Save writes them into
    // the knowledge base.
    const int number = kb.kb_modified ? 302 : 312;
    const bool save = dialog_confirm_save_text(number, msg(number), &cancelled);
    const bool result = save ? command_save() : !cancelled;
    offering_save = false;
    return result;
}

bool command_open() {
    if (!command_offer_save()) return false;
    std::string path;
    bool is_new = false;
    if (!startup_choices.kb_missing.empty()) {
        dialog_warning(444, startup_choices.kb_missing);
        startup_choices.kb_missing.clear();
    }
    if (!startup_choices.kb_path.empty()) {
        path = startup_choices.kb_path;
        startup_choices.kb_path.clear();
    } else if (!dialog_select_file(msg(1073), FILE_KIND_KB, true, &path, &is_new)) {
        return false;
    }
    if (is_new) return command_new();
    return open_path(path);
}

namespace {

// A save through the writer; a failure says which file and why.
bool save_with_warning(bool (*write)(const std::string&), const std::string& path, SaveKind kind) {
    // Zeroed so that a failure which sets no errno, such as a text holding the field separator, is
    // not blamed on an older error.
    errno = 0;
    if (write(path)) return true;
    dialog_warning_text(kind == SAVE_KB ? 425 : 427, save_failure_text(kind, path, errno));
    return false;
}

bool save_kb_with_warning(const std::string& path) {
    return kb_keep_damaged_file(path) && save_with_warning(kb_save, path, SAVE_KB);
}

} // namespace

bool command_new() {
    if (!command_offer_save()) return false;
    std::string path;
    if (!dialog_ask_file_name(msg(1071), FILE_KIND_KB, &path)) return false;
    // The name is asked for first, so cancelling that dialog leaves the old knowledge base in
    // place.
    if (!kb_discard()) return false;
    if (!save_with_warning(kb_save, path, SAVE_KB)) return false;
    current_kb_path = path;
    dialog_notice(517);
    return true;
}

bool command_save_as() {
    std::string path;
    if (!dialog_ask_file_name(msg(1071), FILE_KIND_KB, &path)) return false;
    if (!save_kb_with_warning(path)) return false;
    current_kb_path = path;
    dialog_notice(510);
    return true;
}

bool command_save() {
    if (current_kb_path.empty()) return command_save_as();
    if (!file_readable(current_kb_path)) {
        dialog_warning(416, current_kb_path);
        return command_save_as();
    }
    if (!save_kb_with_warning(current_kb_path)) return false;
    dialog_notice(510);
    return true;
}

bool command_close() {
    if (!command_offer_save()) return false;
    return kb_discard();
}

bool command_revert() {
    if (current_kb_path.empty() || !command_offer_save()) return false;
    return open_path(current_kb_path);
}

bool command_clean_up() {
    // Attributes: deleting one can leave others without users, so the pass
    // repeats until it deletes nothing. Each candidate is checked again just
    // before it goes, since deleting one may have changed another. The
    // copies of an owner's inherited attributes are brought in step once,
    // after its attributes went, rather than after each one: a pass takes
    // time in proportion to the base.
    std::vector<Object*> owners;
    std::unordered_set<const Object*> owners_seen;
    bool stopped = false;
    const bool propagating = kb.propagation_enabled;
    kb.propagation_enabled = false;
    for (bool deleted = true; deleted && !stopped;) {
        deleted = false;
        std::vector<Attribute*> candidates;
        for (Attribute* a : items<Attribute>(kb.attributes)) {
            if (deletable_attribute(a)) candidates.push_back(a);
        }
        for (Attribute* a : candidates) {
            if (!dialog_keep_going()) {
                stopped = true;
                break;
            }
            const RecordNumber number = a->number;
            if (attribute_find(number) != a || !deletable_attribute(a)) continue;
            if (owners_seen.insert(a->owner).second) owners.push_back(a->owner);
            attribute_delete(a);
            deleted = true;
        }
    }
    kb.propagation_enabled = propagating;
    for (Object* o : owners)
        propagate(o);
    // What went is gone for good; what is left is whole, and stays.
    if (stopped) return false;
    for (auto [n, o] : entries<Object>(kb.objects))
        if (o && !list_first(o->children) && !list_first(o->parents) &&
            !list_first(o->attributes_of))
            object_delete(o);
    for (auto [n, w] : entries<Word>(kb.words))
        word_release(w);
    dialog_notice(518);
    return true;
}

bool command_read_facts() {
    if (!guest_fact_path.empty()) {
        const std::string path = guest_fact_path;
        // Cleared before the load, so the name is used once whatever the result; the copy above
        // keeps it alive for the call.
        guest_fact_path.clear();
        return facts_load(path);
    }
    std::string path;
    bool is_new = false;
    if (!dialog_select_file(msg(1038), FILE_KIND_FACTS, false, &path, &is_new)) return false;
    dialog_notice(516, path);
    if (!facts_load(path)) {
        dialog_warning(426);
        return false;
    }
    dialog_notice(511);
    return true;
}

bool command_save_facts() {
    if (!guest_fact_path.empty()) {
        const std::string path = guest_fact_path;
        guest_fact_path.clear();
        return facts_save(path);
    }
    std::string path;
    if (!dialog_ask_file_name(msg(1072), FILE_KIND_FACTS, &path)) return false;
    if (!save_with_warning(facts_save, path, SAVE_FACTS)) return false;
    dialog_notice(512);
    return true;
}
