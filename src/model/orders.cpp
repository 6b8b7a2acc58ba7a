#include "model/orders.h"

#include "model/records.h"

namespace {

// Walks the texts of up to two chains one after the other, as one text.
struct TextCursor {
    const TextChain* chain;
    size_t at;
    const TextChain* then;

    // The next character, 0 at the end.
    unsigned char next() {
        for (;;) {
            if (!chain) {
                if (!then) return 0;
                chain = then;
                then = nullptr;
                at = 0;
            }
            if (at == TEXT_CHUNK_BYTES || !chain->text[at]) {
                // A chain's text ends at a NUL or with a full last chunk.
                const bool full = at == TEXT_CHUNK_BYTES;
                chain = full ? chain->next : nullptr;
                at = 0;
                continue;
            }
            return static_cast<unsigned char>(chain->text[at++]);
        }
    }
};

unsigned char folded(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// True when text e sorts before text n: at the first difference the smaller
// character (letters as upper case), and a proper beginning first.
bool sorts_first(TextCursor n, TextCursor e) {
    for (;;) {
        const unsigned char a = folded(n.next()), b = folded(e.next());
        if (a != b) return b < a;
        if (!a) return false;
    }
}

template <class T> const T* record(const ListNode* node) {
    return static_cast<const T*>(node_data(node));
}

const TextChain* name_of(const Word* w) {
    return w ? w->name : nullptr;
}
const TextChain* object_name_of(const Attribute* a) {
    return a->owner ? name_of(a->owner->name) : nullptr;
}

} // namespace

bool order_goals(const ListNode* n, const ListNode* e) {
    return record<Goal>(e)->priority > record<Goal>(n)->priority;
}

bool order_rules_by_label(const ListNode* n, const ListNode* e) {
    return record<Rule>(e)->label < record<Rule>(n)->label;
}

bool order_rules_competing(const ListNode* n, const ListNode* e) {
    const Rule* a = record<Rule>(n);
    const Rule* b = record<Rule>(e);
    return b->priority != a->priority ? b->priority > a->priority : b->label < a->label;
}

bool order_words(const ListNode* n, const ListNode* e) {
    return sorts_first({record<Word>(n)->name, 0, nullptr}, {record<Word>(e)->name, 0, nullptr});
}

bool order_objects(const ListNode* n, const ListNode* e) {
    return sorts_first({name_of(record<Object>(n)->name), 0, nullptr},
                       {name_of(record<Object>(e)->name), 0, nullptr});
}

bool order_attributes(const ListNode* n, const ListNode* e) {
    return sorts_first({name_of(record<Attribute>(n)->name), 0, nullptr},
                       {name_of(record<Attribute>(e)->name), 0, nullptr});
}

bool order_attributes_with_objects(const ListNode* n, const ListNode* e) {
    const Attribute* a = record<Attribute>(n);
    const Attribute* b = record<Attribute>(e);
    return sorts_first({object_name_of(a), 0, name_of(a->name)},
                       {object_name_of(b), 0, name_of(b->name)});
}
