// Words: every name and text of a knowledge base, shared by the records
// that use it, with synonym groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/search_path.h"
#include "model/records.h"

// True when the text may enter a record: it does not contain the knowledge
// base's field separator, which would make the saved file unreadable, nor a
// NUL, which would cut it.
bool text_storable(const char* text);
bool text_storable(const std::string& text);
// The number test of words: after leading blanks an optional "-", digits
// with at most one ".", optionally "e" or "E", a sign and digits, then only
// blanks; the empty text is the number 0. Read in the C locale.
bool text_reads_as_number(const char* text, double* value);

Word* word_new(); // null when the word counter is used up
// For readers that make words directly, before kb_reindex indexes them:
// the name and number reading, without the indexes; false (nothing
// changed) when the text is not storable.
bool word_read_text(Word* word, std::string_view text);
// Replaces the name and the number reading; false (nothing changed) when
// the text is not storable.
bool word_set_name(Word* word, const char* text);
bool word_set_name(Word* word, const std::string& text);
// The word's text ("" for null).
std::string word_text(const Word* word);
// Renumbers a word (readers); keeps the index.
void word_set_number(Word* word, RecordNumber number);
// First word in `words` order with this number / this name (names_equal).
// Number 0 finds nothing.
Word* word_find(RecordNumber number);
Word* word_find_by_name(const char* text);
Word* word_find_by_name(const std::string& text);
// The word of that name, else a new word named so; null when the text is
// not storable or no word can be made.
Word* word_intern(const char* text);
Word* word_intern(const std::string& text);
// The tags of a word's where-used lists, in the order its block is written.
extern const uint16_t WORD_USE_TAGS[8];
// The word's where-used list of one of those tags, or null; and the field
// it lies in, making the word's extras when it lies there.
List* word_list(const Word* word, uint16_t tag);
List** word_list_slot(Word* word, uint16_t tag);
// The word's extras, made (all null) when it has none; null only when the
// word is null.
WordExtras* word_extras(Word* word);
// Same word (both null included), or both exist and share a synonym group.
bool words_match(const Word* a, const Word* b);
// Merges other's group into word's; with a null other, splits word's group
// so that every member stands alone.
void word_join_synonyms(Word* word, Word* other);
// The texts of the other words of the synonym group of the word named so,
// in group order; false when there is no such word or it stands alone (the
// search path's lookup of the files a knowledge base names).
bool word_synonym_names(const std::string& name, std::vector<std::string>* out);
// The lookup of the search path's synonyms that word_synonym_names makes.
extern const SynonymLookup WORD_SYNONYMS;
// The number of words in the word's synonym group (itself included).
size_t word_group_size(const Word* word);
// The words of the word's synonym group, itself included, in group order.
// Most words stand alone, and a word alone keeps no group list.
std::vector<const Word*> word_group(const Word* word);
// The texts of the other words of the word's group, in group order.
std::vector<std::string> word_synonym_texts(const Word* word);
bool word_in_use(const Word* word);
// Deletes the word when nothing uses it, it is not pending and it has no
// synonyms. Every operation that drops a link to a word calls it.
void word_release(Word* word);
void word_delete(Word* word);
// Keeps the word until the next discard_pending_words, as if it were new:
// a word that a text being parsed still names is not deleted when a term
// naming it is released.
void word_hold(Word* word);
// Deletes every pending word that nothing uses and that has no synonyms;
// the others leave `pending_words` and stay.
void discard_pending_words();
