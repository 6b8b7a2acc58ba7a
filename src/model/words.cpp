/*
 * Creates, names, finds, groups and deletes the words that records share. A new word waits in
 * kb.pending_words until link_use or link_new_use ties it to a user. When a use ends, word_release
 * deletes the word if no where-used list holds it, it is not pending and it has no synonyms. The
 * indexes by number and by name have to follow each change of a word, and synonyms are words whose
 * extras point to one common list.
 */
#include "model/words.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "core/pool.h"
#include "model/index.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/uses.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Both the test for use and word_delete go through these tags. A new kind of use needs its tag
// here and a case in word_list and word_list_slot, or a word used only that way would count as
// free.
const uint16_t WORD_USE_TAGS[8] = {TAG_CLAUSE_USERS, TAG_RULE_USERS,    TAG_ATTRIBUTE_NAMES,
                                   TAG_VALUE_USERS,  TAG_OBJECT_NAMES,  TAG_WORD_EXPRESSION_USERS,
                                   TAG_INFO_USERS,   TAG_QUESTION_USERS};

// Looking never creates anything: null stands for missing extras, a list not yet made and an
// unknown tag alike.
List* word_list(const Word* w, uint16_t tag) {
    const WordExtras* x = w->extras;
    switch (tag) {
    case TAG_CLAUSE_USERS:
        return w->clause_users;
    case TAG_ATTRIBUTE_NAMES:
        return w->attribute_names;
    case TAG_VALUE_USERS:
        return w->value_users;
    case TAG_OBJECT_NAMES:
        return w->object_names;
    case TAG_RULE_USERS:
        return x ? x->rule_users : nullptr;
    case TAG_WORD_EXPRESSION_USERS:
        return x ? x->expression_users : nullptr;
    case TAG_INFO_USERS:
        return x ? x->info_users : nullptr;
    case TAG_QUESTION_USERS:
        return x ? x->question_users : nullptr;
    default:
        return nullptr;
    }
}

// Asking for a list kept in the extras creates the extras, so code that only reads goes through
// word_list.
List** word_list_slot(Word* w, uint16_t tag) {
    switch (tag) {
    case TAG_CLAUSE_USERS:
        return &w->clause_users;
    case TAG_ATTRIBUTE_NAMES:
        return &w->attribute_names;
    case TAG_VALUE_USERS:
        return &w->value_users;
    case TAG_OBJECT_NAMES:
        return &w->object_names;
    case TAG_RULE_USERS:
        return &word_extras(w)->rule_users;
    case TAG_WORD_EXPRESSION_USERS:
        return &word_extras(w)->expression_users;
    case TAG_INFO_USERS:
        return &word_extras(w)->info_users;
    case TAG_QUESTION_USERS:
        return &word_extras(w)->question_users;
    default:
        return nullptr;
    }
}

WordExtras* word_extras(Word* w) {
    return w ? kb_ensure(&w->extras, POOL_WORD_EXTRAS) : nullptr;
}

bool text_storable(const char* text) {
    // An empty separator needs its own test, as strstr finds an empty string in every text and
    // would have all of them refused.
    if (!text || kb.field_separator.empty()) return true;
    return std::strstr(text, kb.field_separator.c_str()) == nullptr;
}

bool text_storable(const std::string& text) {
    // A NUL would end the text early wherever it is read back.
    if (text.find('\0') != std::string::npos) return false;
    return kb.field_separator.empty() || text.find(kb.field_separator) == std::string::npos;
}

// Takes blanks around an optional minus, digits with at most one dot, and an exponent: " -1.5e3 "
// gives -1500. "+5", "0x10", "1.2.3" and "5 6" are not numbers. On failure the value is left at 0.
bool text_reads_as_number(const char* text, double* value) {
    if (value) *value = 0;
    if (!text) return true;
    const char* p = text;
    while (*p == ' ')
        ++p;
    const char* start = p;
    if (*p == '-') ++p;
    bool digits = false, dot = false;
    for (; is_digit(*p) || (*p == '.' && !dot); ++p) {
        if (*p == '.')
            dot = true;
        else
            digits = true;
    }
    // An exponent needs digits on both sides, so "e5" and "5e" fail.
    if (*p == 'e' || *p == 'E') {
        if (!digits) return false;
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!is_digit(*p)) return false;
        while (is_digit(*p))
            ++p;
    }
    const char* end = p;
    while (*p == ' ')
        ++p;
    if (*p) return false;
    if (end == start) return true; // the empty (or all-blank) text is 0
    if (!digits) return false;     // "-", ".", "-."
    // The span is checked above, so strtod sees only plain decimal forms;
    // the program never sets LC_NUMERIC, so it reads them in the C locale.
    const std::string body(start, end);
    const double v = std::strtod(body.c_str(), nullptr);
    if (value) *value = v;
    return true;
}

Word* word_new() {
    RecordNumber number;
    // Checked before allocating, and the number is taken only afterwards, so a failure uses up no
    // number.
    if (kb.word_counter >= RECORD_NUMBER_MAX) return nullptr;
    Word* w = static_cast<Word*>(kb_alloc(POOL_WORDS));
    if (!w) return nullptr;
    take_number(&kb.word_counter, &number);
    w->number = number;
    w->is_number = 0;
    w->seq = kb_index.next_seq++;
    w->name = nullptr;
    w->numeric_value = 0;
    w->clause_users = w->attribute_names = w->value_users = w->object_names = nullptr;
    w->extras = nullptr;
    add_once(kb.words, w, TAG_WORD);
    // Nobody uses the word yet; being pending is what keeps word_release from deleting it.
    add_once(kb.pending_words, w, TAG_WORD);
    kb_index.words_by_number.insert(number, w);
    // Filed under the empty name, where the first word_set_name looks for the entry it replaces.
    kb_index.words_by_name.insert(std::string(), w);
    ++kb_index.word_count;
    kb.kb_modified = true;
    return w;
}

bool word_set_name(Word* word, const char* text) {
    return word && word_set_name(word, std::string(text ? text : ""));
}

// Leaves the name index alone, which is word_set_name's part; calling this by itself on an indexed
// word would leave it filed under its old name.
bool word_read_text(Word* word, std::string_view text) {
    const std::string copy(text);
    if (!word || !text_storable(copy)) return false;
    // The new chain is made before the old one goes, so a failure leaves the word as it was.
    TextChain* chain = text_store(copy);
    if (!chain) return false;
    text_release(word->name);
    word->name = chain;
    double v = 0;
    word->is_number = text_reads_as_number(copy.c_str(), &v) ? 1 : 0;
    word->numeric_value = word->is_number ? v : 0;
    return true;
}

bool word_set_name(Word* word, const std::string& text) {
    if (!word || !text_storable(text)) return false;
    // The key is built from the stored name, so it must be taken before the name is replaced, or
    // the old index entry could not be found.
    const std::string old_key = word_key(word);
    if (!word_read_text(word, text)) return false;
    kb_index.words_by_name.erase(old_key, word);
    kb_index.words_by_name.insert(name_key(text.c_str()), word);
    kb.kb_modified = true;
    return true;
}

std::string word_text(const Word* word) {
    return word ? text_string(word->name) : std::string();
}

void word_set_number(Word* word, RecordNumber number) {
    renumber_record(word, number, kb_index.words_by_number);
}

Word* word_find(RecordNumber number) {
    return number ? kb_index.words_by_number.first(number) : nullptr;
}

Word* word_find_by_name(const char* text) {
    // Several words can share a key, since word_set_name does not look for duplicates; this gives
    // the first.
    return kb_index.words_by_name.first(name_key(text));
}

Word* word_find_by_name(const std::string& text) {
    return word_find_by_name(text.c_str());
}

Word* word_intern(const char* text) {
    return word_intern(std::string(text ? text : ""));
}

Word* word_intern(const std::string& text) {
    if (Word* w = word_find_by_name(text)) return w;
    // Tested before word_new, so that a refused text uses up no word number.
    if (!text_storable(text)) return nullptr;
    Word* w = word_new();
    // The word is still pending, so word_release would keep it; it has to be deleted outright.
    if (w && !word_set_name(w, text)) {
        word_delete(w);
        return nullptr;
    }
    return w;
}

bool words_match(const Word* a, const Word* b) {
    // Two nulls match as well; a null and a word do not.
    if (a == b) return true;
    const List* group = a && b ? word_synonyms(a) : nullptr;
    return group && group == word_synonyms(b);
}

namespace {

// Every member of the group stands alone again, without a group list.
void dissolve_group(List* group) {
    // Members got their extras on joining. Their pointers are reset before the list is destroyed,
    // or they would point to a list that is gone.
    for (Word* w : items<Word>(group))
        w->extras->synonyms = nullptr;
    destroy_members(group);
}

} // namespace

void word_join_synonyms(Word* word, Word* other) {
    if (!word) return;
    // A null partner takes the whole group apart, not just this word: with a, b, c grouped, all
    // three stand alone afterwards.
    if (!other) {
        dissolve_group(word_synonyms(word));
        kb.kb_modified = true;
        return;
    }
    if (other == word || words_match(word, other)) return;
    List*& group = word_extras(word)->synonyms;
    if (!group) {
        group = list_create();
        add_once(group, word, TAG_WORD);
    }
    if (List* theirs = word_synonyms(other)) {
        // Repointed before the merge, which empties `theirs`. Joining {a, b} with {c, d} turns c
        // and d to the first list and then moves their nodes there. No word appears twice, as a
        // word has only one group.
        for (Word* w : items<Word>(theirs))
            w->extras->synonyms = group;
        concat_members(group, theirs);
        // concat_members has already dropped the member table of this list, so the plain destroy
        // is enough.
        list_destroy(theirs);
    } else {
        word_extras(other)->synonyms = group;
        add_once(group, other, TAG_WORD);
    }
    kb.kb_modified = true;
}

size_t word_group_size(const Word* word) {
    if (!word) return 0;
    if (!word_synonyms(word)) return 1;
    size_t n = 0;
    for (ListNode* node = list_first(word_synonyms(word)); node; node = node_next(node))
        ++n;
    return n;
}

std::vector<const Word*> word_group(const Word* word) {
    std::vector<const Word*> members;
    if (!word) return members;
    const List* group = word_synonyms(word);
    if (!group) members.push_back(word);
    for (const Word* w : items<const Word>(group))
        members.push_back(w);
    return members;
}

std::vector<std::string> word_synonym_texts(const Word* word) {
    std::vector<std::string> texts;
    for (const Word* m : word_group(word))
        if (m != word) texts.push_back(word_text(m));
    return texts;
}

namespace {

bool used_by_records(const Word* word) {
    // A list that exists but has become empty is no use.
    for (uint16_t tag : WORD_USE_TAGS)
        if (list_first(word_list(word, tag))) return true;
    return false;
}

bool alone(const Word* word) {
    const ListNode* first = list_first(word_synonyms(word));
    return !first || !node_next(first);
}

} // namespace

bool word_in_use(const Word* word) {
    return word && (used_by_records(word) || is_member(kb.pending_words, word));
}

void word_release(Word* word) {
    // A word with synonyms stays even after its last use ends, because its group would lose it.
    if (word && !word_in_use(word) && alone(word)) word_delete(word);
}

void word_hold(Word* word) {
    // Keeps a word through the end of its last use; the next link takes it off the pending list
    // again.
    if (word) add_once(kb.pending_words, word, TAG_WORD);
}

void word_delete(Word* word) {
    // Does not ask whether the word is in use, and destroys its where-used lists without touching
    // the users, so no record may still point to it.
    if (!word) return;
    if (kb.current_word == word->number) kb.current_word = 0;
    remove_member(kb.words, word);
    remove_member(kb.pending_words, word);
    // Taking a from {a, b} leaves b alone and dissolves the group; {a, b, c} goes on as {b, c}.
    if (List* group = word_synonyms(word)) {
        remove_member(group, word);
        // The one word left stands alone.
        if (!node_next(list_first(group))) dissolve_group(group);
    }
    // Both erasures read the word's number and name, so they come before the name is released.
    kb_index.words_by_number.erase(word->number, word);
    kb_index.words_by_name.erase(word_key(word), word);
    --kb_index.word_count;
    text_release(word->name);
    // Four of these lists hang on the extras, which can therefore be freed only afterwards.
    for (uint16_t tag : WORD_USE_TAGS)
        destroy_members(word_list(word, tag));
    if (word->extras) kb_free(word->extras, POOL_WORD_EXTRAS);
    kb_free(word, POOL_WORDS);
    kb.kb_modified = true;
}

void discard_pending_words() {
    for (auto [n, w] : entries<Word>(kb.pending_words)) {
        // Taken off first, since word_release counts a pending word as used. Words with users or
        // synonyms survive and merely leave the list.
        remove_member(kb.pending_words, w);
        word_release(w);
    }
}

bool word_synonym_names(const std::string& name, std::vector<std::string>* out) {
    const Word* w = word_find_by_name(name);
    if (!w || !out) return false;
    *out = word_synonym_texts(w);
    // For a known word without synonyms `out` is emptied and the result is false; for an unknown
    // name `out` stays untouched.
    return !out->empty();
}
