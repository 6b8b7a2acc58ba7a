// Attributes, objects and words that nothing uses.
#include "checks/check_context.h"
#include "core/msg.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/words.h"

namespace {

// No rule, goal or expression uses the attribute or any copy below it.
bool unused_everywhere(const Attribute* a) {
    std::vector<const Attribute*> below{a};
    size_t steps = kb_count_attributes();
    while (!below.empty() && steps--) {
        const Attribute* x = below.back();
        below.pop_back();
        if (!attribute_unused(x)) return false;
        for (const Attribute* copy : attribute_copies(x))
            below.push_back(copy);
    }
    return true;
}

bool group_in_use(const Word* w) {
    for (const Word* member : word_group(w))
        if (word_in_use(member)) return true;
    return false;
}

// Used as a name only: an object's name word that nothing else refers to.
bool only_names(const Word* w) {
    for (uint16_t tag : WORD_USE_TAGS)
        if (tag != TAG_OBJECT_NAMES && list_first(word_list(w, tag))) return false;
    return true;
}

} // namespace

void check_unused(const CheckContext& context, std::vector<Finding>* findings) {
    // What SetValue and ObjectValue name by words is used though no link
    // says so.
    std::unordered_set<const Attribute*> named(context.set_by_expressions.begin(),
                                               context.set_by_expressions.end());
    named.insert(context.read_by_expressions.begin(), context.read_by_expressions.end());
    std::unordered_set<const Attribute*> unused;
    for (const Attribute* a : context.attributes)
        if (!a->inherited_from && !named.count(a) && unused_everywhere(a)) {
            unused.insert(a);
            add_finding(findings, FINDING_DEFICIENCY, SEVERITY_NOTE, {attribute_record(a)},
                        msg(2434, record_text(attribute_record(a))));
        }
    for (const Object* o : by_number<Object>(kb.objects)) {
        if (list_first(o->parents) || list_first(o->children)) continue;
        if (o->name && !only_names(o->name)) continue;
        bool used = false;
        for (const Attribute* a : items<const Attribute>(o->attributes_of))
            if (!unused.count(a)) {
                used = true;
                break;
            }
        if (used) continue;
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_NOTE, {object_record(o)},
                    msg(2434, record_text(object_record(o))));
    }
    for (const Word* w : by_number<Word>(kb.words))
        if (!group_in_use(w))
            add_finding(findings, FINDING_DEFICIENCY, SEVERITY_NOTE, {word_record(w)},
                        msg(2434, record_text(word_record(w))));
}
