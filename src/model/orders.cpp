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

const TextChain* name_of(const Word* w) {
    return w ? w->name : nullptr;
}
const TextChain* object_name_of(const Attribute* a) {
    return a->owner ? name_of(a->owner->name) : nullptr;
}

} // namespace

bool order_goals(const ListNode* n, const ListNode* e) {
    return node_item<const Goal>(e)->priority > node_item<const Goal>(n)->priority;
}

bool order_rules_by_label(const ListNode* n, const ListNode* e) {
    return node_item<const Rule>(e)->label < node_item<const Rule>(n)->label;
}

bool order_rules_competing(const ListNode* n, const ListNode* e) {
    const Rule* a = node_item<const Rule>(n);
    const Rule* b = node_item<const Rule>(e);
    return b->priority != a->priority ? b->priority > a->priority : b->label < a->label;
}

bool order_words(const ListNode* n, const ListNode* e) {
    return sorts_first({node_item<const Word>(n)->name, 0, nullptr},
                       {node_item<const Word>(e)->name, 0, nullptr});
}

bool order_objects(const ListNode* n, const ListNode* e) {
    return sorts_first({name_of(node_item<const Object>(n)->name), 0, nullptr},
                       {name_of(node_item<const Object>(e)->name), 0, nullptr});
}

bool order_attributes(const ListNode* n, const ListNode* e) {
    return sorts_first({name_of(node_item<const Attribute>(n)->name), 0, nullptr},
                       {name_of(node_item<const Attribute>(e)->name), 0, nullptr});
}

bool order_attributes_with_objects(const ListNode* n, const ListNode* e) {
    const Attribute* a = node_item<const Attribute>(n);
    const Attribute* b = node_item<const Attribute>(e);
    return sorts_first({object_name_of(a), 0, name_of(a->name)},
                       {object_name_of(b), 0, name_of(b->name)});
}
