/*
 * Builds the short phrase that says who still uses an attribute, an object or a word. Each entry
 * point walks the lists of users kept in the record and feeds them to one Users collector, which
 * drops repeats, keeps the first few names and counts the rest. The order of the walks therefore
 * decides which users are named.
 */
#include "editors/users.h"

#include <algorithm>
#include <vector>

#include "model/attributes.h"
#include "model/list.h"
#include "model/objects.h"
#include "model/records.h"
#include "model/words.h"

namespace {

constexpr size_t NAMED_MAX = 4;

// The users named so far, each once, and how many more there are.
struct Users {
    std::vector<std::string> named;
    // Holds the users beyond the fourth too, so that one met again is not counted twice in `more`.
    std::vector<const void*> seen;
    size_t more = 0;

    void add(const void* user, const std::string& name) {
        // Users are told apart by address, not by name: a rule found among both premises and
        // conclusions counts once.
        if (std::find(seen.begin(), seen.end(), user) != seen.end()) return;
        seen.push_back(user);
        if (named.size() < NAMED_MAX)
            named.push_back(name);
        else
            ++more;
    }
    std::string text() const {
        // Six users read as four names joined by commas, followed by " and 2 more".
        std::string out;
        for (const std::string& n : named)
            out += (out.empty() ? "" : ", ") + n;
        if (more) out += " and " + std::to_string(more) + " more";
        return out;
    }
};

enum UserKind { USED_BY_RULE, USED_BY_ATTRIBUTE, USED_BY_OBJECT, USED_BY_GOAL };

// The lists hold untyped pointers, so `kind` alone decides the cast. A kind that does not fit the
// list would read the record as the wrong type.
std::string user_name(UserKind kind, const void* user) {
    switch (kind) {
    case USED_BY_RULE:
        return "rule " + std::to_string(static_cast<const Rule*>(user)->label);
    case USED_BY_ATTRIBUTE: {
        const Attribute* a = static_cast<const Attribute*>(user);
        return "attribute " + object_name(a->owner) + " " + attribute_name(a);
    }
    case USED_BY_OBJECT:
        return "object " + object_name(static_cast<const Object*>(user));
    case USED_BY_GOAL:
        // Goals have no name of their own here, so two different goals give "a goal, a goal".
        return "a goal";
    }
    return "";
}

void add_all(Users* users, UserKind kind, const List* list) {
    for (const void* user : items<const void>(list))
        users->add(user, user_name(kind, user));
}

void add_attribute_users(Users* users, const Attribute* a) {
    add_all(users, USED_BY_RULE, a->premise_rules);
    add_all(users, USED_BY_RULE, a->conclusion_rules);
    add_all(users, USED_BY_GOAL, attribute_goals_on(a));
    add_all(users, USED_BY_ATTRIBUTE, attribute_expression_users(a));
}

struct WordUse {
    uint16_t tag;
    UserKind kind;
};
// Several tags can lead to the same rule or attribute, and Users merges them. Rules come first, so
// they take the four named places before objects and attributes.
constexpr WordUse WORD_USES[] = {
    {TAG_RULE_USERS, USED_BY_RULE},       {TAG_CLAUSE_USERS, USED_BY_RULE},
    {TAG_OBJECT_NAMES, USED_BY_OBJECT},   {TAG_ATTRIBUTE_NAMES, USED_BY_ATTRIBUTE},
    {TAG_VALUE_USERS, USED_BY_ATTRIBUTE}, {TAG_QUESTION_USERS, USED_BY_ATTRIBUTE},
    {TAG_INFO_USERS, USED_BY_ATTRIBUTE},  {TAG_WORD_EXPRESSION_USERS, USED_BY_ATTRIBUTE},
};

} // namespace

std::string attribute_users(void* attribute) {
    Users users;
    if (const Attribute* a = static_cast<const Attribute*>(attribute))
        add_attribute_users(&users, a);
    return users.text();
}

std::string object_users(void* object) {
    Users users;
    const Object* o = static_cast<const Object*>(object);
    if (!o) return "";
    for (const Object* child : items<const Object>(o->children))
        users.add(child, "child " + object_name(child));
    // The object's attributes are not listed themselves; what is added is whatever uses them.
    for (const Attribute* a : items<const Attribute>(o->attributes_of))
        add_attribute_users(&users, a);
    return users.text();
}

std::string word_users(void* word) {
    Users users;
    const Word* w = static_cast<const Word*>(word);
    if (!w) return "";
    for (const WordUse& u : WORD_USES)
        add_all(&users, u.kind, word_list(w, u.tag));
    return users.text();
}
