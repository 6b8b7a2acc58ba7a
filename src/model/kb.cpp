/*
 * Holds the global state of the knowledge base and its indexes, and hands out elements of its
 * pools. The name index answers a word by its key through a table of hashes, with a second index
 * for words whose slot is taken. kb_new ties the parts together: it lets outside holders of
 * records let go, then sets up pools, empties the indexes and makes new master lists before
 * resetting counters and options.
 */
#include "model/kb.h"

#include "core/pool.h"
#include "core/search_path.h"
#include "model/index.h"
#include "model/names.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/value_sources.h"
#include "platform/services.h"

KbState kb;
KbIndexes kb_index;

namespace {

// Indexed by pool id, so the entries must stay in the order of the ids. Ids with size 0 get no
// element size here and are not meant for kb_alloc.
constexpr uint32_t POOL_ELEMENT_SIZE[POOL_COUNT] = {0,
                                                    0,
                                                    0,
                                                    sizeof(Rule),
                                                    sizeof(Clause),
                                                    sizeof(Value),
                                                    sizeof(Object),
                                                    sizeof(Attribute),
                                                    sizeof(Word),
                                                    sizeof(Goal),
                                                    sizeof(ExprTerm),
                                                    0,
                                                    sizeof(AttributeExtras),
                                                    sizeof(WordExtras),
                                                    0,
                                                    0,
                                                    0,
                                                    0};

} // namespace

void* kb_alloc(int pool_id) {
    return pool_alloc(pool_ensure(static_cast<PoolId>(pool_id), POOL_ELEMENT_SIZE[pool_id]));
}

void kb_free(void* element, int pool_id) {
    pool_free(element, pools[pool_id]);
}

void kb_index_clear() {
    kb_index.words_by_number.clear();
    kb_index.objects_by_number.clear();
    kb_index.attributes_by_number.clear();
    kb_index.rules_by_number.clear();
    kb_index.goals_by_number.clear();
    kb_index.words_by_name.clear();
    kb_index.copies.clear();
    // Restarting the order at 0 works because the indexes that compare seq are emptied together
    // with it.
    kb_index.next_seq = 0;
    kb_index.word_count = kb_index.object_count = kb_index.attribute_count = 0;
    kb_index.rule_count = kb_index.goal_count = 0;
    uses_index_clear();
}

// At the limit both the counter and *number stay as they were. Counting starts from 0, so the
// first number given is 1 and 0 remains free to mean none.
bool take_number(RecordNumber* counter, RecordNumber* number) {
    if (*counter >= RECORD_NUMBER_MAX) return false;
    *number = ++*counter;
    return true;
}

std::string word_key(const Word* word) {
    return word ? name_key(text_string(word->name).c_str()) : std::string();
}

// Bytes are taken as unsigned, so text beyond ASCII hashes alike whether or not plain char is
// signed. Two keys can share a hash, which is why lookups also compare the key itself.
uint64_t NameIndex::key_hash(const std::string& key) {
    uint64_t h = 0x84222325CBF29CE4ull;
    for (unsigned char c : key)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

void NameIndex::clear() {
    firsts.release();
    others.clear();
}

void NameIndex::insert(const std::string& key, Word* word) {
    bool fresh;
    Slot* s = firsts.emplace(Slot{key_hash(key), word}, &fresh);
    if (fresh) return;
    // An older word of the same key takes over the slot: if it holds seq 7 and seq 3 arrives, 3
    // moves in and 7 goes to others. A word of another key with the same hash stays put, since the
    // displaced word is filed under this key.
    if (word->seq < s->word->seq && word_key(s->word) == key) std::swap(s->word, word);
    others.insert(key, word);
}

// Needs the key the word was inserted under, so a word must be erased before its name changes.
void NameIndex::erase(const std::string& key, const Word* word) {
    const uint64_t h = key_hash(key);
    Slot* s = firsts.find(h);
    if (!s || s->word != word) {
        others.erase(key, word);
        return;
    }
    if (Word* next = others.first(key)) {
        others.erase(key, next);
        s->word = next;
    } else {
        firsts.erase(h);
    }
}

Word* NameIndex::first(const std::string& key) const {
    const Slot* s = firsts.find(key_hash(key));
    // The hash alone may belong to another key; then the full key is looked up in others.
    if (s && word_key(s->word) == key) return s->word;
    return others.first(key);
}

void copies_link(Attribute* origin, Attribute* copy) {
    if (origin && copy) kb_index.copies[origin].push_back(copy);
}

void copies_unlink(Attribute* origin, Attribute* copy) {
    auto at = kb_index.copies.find(origin);
    if (at == kb_index.copies.end()) return;
    std::vector<Attribute*>& v = at->second;
    auto it = std::find(v.begin(), v.end(), copy);
    // The last copy fills the gap, so the order of copies is not kept.
    if (it != v.end()) {
        *it = v.back();
        v.pop_back();
    }
    // An empty entry would keep the address of an origin that may be deleted and its memory used
    // again.
    if (v.empty()) kb_index.copies.erase(at);
}

bool kb_new() {
    // The watcher and the closing service are called before anything is reset, while the old
    // knowledge base is still in place.
    if (const ValueWatcher* w = value_watcher()) w->forget();
    const Seam<KbClosing>& closing = services().kb_closing;
    if (const KbClosing* c = services_need(closing, "kb_closing"); c && c->close)
        c->close(closing.context);
    lists_init();
    for (int id : {POOL_RULES, POOL_CLAUSES, POOL_VALUES, POOL_OBJECTS, POOL_ATTRIBUTES, POOL_WORDS,
                   POOL_GOALS, POOL_EXPRESSIONS, POOL_ATTRIBUTE_EXTRAS, POOL_WORD_EXTRAS})
        pool_ensure(static_cast<PoolId>(id), POOL_ELEMENT_SIZE[id]);
    kb_index_clear();
    kb.pending_words = list_create();
    kb.rules = list_create();
    kb.objects = list_create();
    kb.attributes = list_create();
    kb.words = list_create();
    kb.goals = list_create();
    kb.changed_attributes = list_create();
    kb.word_counter = kb.rule_counter = kb.object_counter = kb.attribute_counter = kb.goal_counter =
        0;
    kb.current_word = kb.current_object = kb.current_attribute = kb.current_rule = kb.current_goal =
        0;
    kb.file_version = 2001;
    options_reset();
    kb.kb_modified = kb.facts_modified = kb.missing_references = false;
    kb.propagation_enabled = true;
    kb.inference_count = 0;
    kb.field_separator = "\r\n";
    current_kb_path.clear();
    kb.current_fact_path.clear();
    kb.comments.clear();
    // A list or pool that could not be made does not stop the reset; it is reported here, once the
    // rest has been set.
    bool all = kb.pending_words && kb.rules && kb.objects && kb.attributes && kb.words &&
               kb.goals && kb.changed_attributes;
    for (int id = POOL_LIST_HEADERS; id < POOL_SCREEN_FIRST; ++id)
        all = all && pools[id];
    return all;
}

size_t kb_count_words() {
    return kb_index.word_count;
}
size_t kb_count_objects() {
    return kb_index.object_count;
}
// The chain walk in inherit.cpp takes its step limit from this count, so one that is too low would
// cut a long chain short and miss its holder.
size_t kb_count_attributes() {
    return kb_index.attribute_count;
}
size_t kb_count_rules() {
    return kb_index.rule_count;
}
size_t kb_count_goals() {
    return kb_index.goal_count;
}
