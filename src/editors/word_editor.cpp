// The word editor: a word's text and the other members of its synonym
// group.
#include <algorithm>

#include "editors/choosers.h"
#include "editors/criteria.h"
#include "editors/field_text.h"
#include "editors/kinds.h"
#include "editors/slots.h"
#include "editors/users.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/uses.h"
#include "model/words.h"
#include "ui/dialogs.h"

namespace {

constexpr uint16_t WORD_FORM = 24;
// F_SYNONYMS numbers both the group of rows and the single field inside each row, which is why it
// is passed twice when a row is filled.
enum : uint16_t { F_TEXT = 302, F_SYNONYMS = 303 };

Word* word_of(void* entity) {
    return static_cast<Word*>(entity);
}

void fill_form(FormValues* values, void* entity) {
    values->clear();
    const Word* w = word_of(entity);
    // A new word starts with an empty form.
    if (!w) return;
    values->set(F_TEXT, word_text(w));
    for (const std::string& synonym : word_synonym_texts(w))
        values->add_row(F_SYNONYMS).set(F_SYNONYMS, synonym);
}

void store_form(void* entity, const FormValues& values) {
    Word* w = word_of(entity);
    if (!w) return;
    word_set_name(w, values.get(F_TEXT));
    // Called with null before any row is joined, and also when the form lists no synonyms.
    word_join_synonyms(w, nullptr);
    // Words saved here stay although nothing uses them yet: they are taken
    // off the pending words, so that no later discard deletes them.
    remove_member(kb.pending_words, w);
    if (const FormGroup* g = values.group(F_SYNONYMS))
        for (const FormRow& row : g->rows) {
            const std::string text = row.get(F_SYNONYMS);
            if (text_blank(text)) continue;
            // A synonym that is not yet a word is made on the spot. If its name is refused, the
            // fresh word is deleted again and the row skipped, so no nameless word is left behind.
            Word* other = word_find_by_name(text);
            if (!other) {
                other = word_new();
                if (other && !word_set_name(other, text)) {
                    word_delete(other);
                    other = nullptr;
                }
            }
            // The word's own text typed among its synonyms is ignored, so it is never joined to
            // itself.
            if (!other || other == w) continue;
            // The synonym needs the same protection from a discard as the word itself, since it
            // may have just been made and have no user.
            remove_member(kb.pending_words, other);
            word_join_synonyms(w, other);
        }
}

void collect_matches(std::vector<void*>* matches, const FormValues& criteria) {
    std::vector<std::pair<std::string, void*>> found;
    for (Word* w : items<Word>(kb.words)) {
        const std::string text = word_text(w);
        if (!criterion_met(criteria.singles, F_TEXT, text)) continue;
        // A synonym criterion is met when some word of the group matches it; two criteria rows may
        // be met by the same word.
        const bool synonyms = every_row_met(criteria, F_SYNONYMS, [&](const FormRow& row) {
            const std::vector<const Word*> group = word_group(w);
            return std::any_of(group.begin(), group.end(), [&](const Word* m) {
                return criteria_match(word_text(m), row.get(F_SYNONYMS));
            });
        });
        // The text travels with the record because the matches are put in order by name
        // afterwards.
        if (synonyms) found.emplace_back(text, w);
    }
    matches_in_name_order(&found, matches);
}

bool can_delete(void* entity) {
    // When this refuses, word_users in the table below can tell what still uses the word.
    return !word_in_use(word_of(entity));
}

void delete_entity(void* entity) {
    word_delete(word_of(entity));
}

bool on_check(Form* form, bool leaving) {
    // Just the text field is tested, and not while it is being left. Synonym rows and the check of
    // the whole record pass.
    if (leaving || form->current < 0 || field_number(form, form->current) != F_TEXT) return true;
    const std::string text = field_value(form, form->current);
    const Word* other = word_find_by_name(text);
    // Blank text gives 411 and a name taken by another word gives 410. Saving "red" unchanged
    // finds the very word being edited, which is why the form's own entity is exempt.
    return passes(text_blank(text) ? 411 : other && other != form->values.entity ? 410 : 0);
}

void on_choose(Form* form) {
    const FormField* field = chosen_field(form);
    if (!field) return;
    const FormField& f = *field;
    const int chosen = form->chosen;
    // Buttons offer the texts of existing words, while a text field opens in the larger editing
    // window.
    if (f.type == FIELD_BUTTON)
        pick_into(form, chosen, word_texts());
    else if (f.type == FIELD_TEXT)
        edit_in_window(form, chosen);
}

} // namespace

// record_ops adds the slots for the current word and, as no find_or_create is given, one that
// calls word_new for a new form.
constinit const EditorKind WORD_EDITOR = {
    .ops = record_ops<Word, &KbState::current_word, word_find, word_new>({
        .store_form = store_form,
        .fill_form = fill_form,
        .collect_matches = collect_matches,
        .can_delete = can_delete,
        .delete_entity = delete_entity,
        .after_save = notice_after<506>,
        .after_delete = notice_after<505>,
        .users = word_users,
    }),
    .form_position = WORD_FORM,
    .on_choose = on_choose,
    .on_check = on_check,
};
