// Where stored values come from. Whoever stores values names itself as the
// source for the time it does; a watcher (the engine's record of
// explanations) hears of every value stored, reinforced or dropped. With
// no watcher installed, storing costs one test.
#pragma once

#include <cstdint>

#include "model/records.h"

enum ValueSourceKind : uint16_t {
    SOURCE_NONE = 0,  // nobody said: the value was there before the record
    SOURCE_RULE,      // a rule's conclusion list (record: the rule's test)
    SOURCE_ANSWER,    // the user's answer to a question (record: the attribute asked)
    SOURCE_FACTS,     // a fact file (name: its path)
    SOURCE_FORMULA,   // the attribute's formula
    SOURCE_FOLLOW_UP, // a follow-up expression (record: the attribute it belongs to)
    SOURCE_GUEST,     // a guest program's request
    SOURCE_INHERITED, // the values of the parent's attribute, the class's default
    SOURCE_EDITOR,    // typed in the object editor
};

// Plain data, so that naming a source costs a few stores.
struct ValueSource {
    uint16_t kind = SOURCE_NONE;
    const void* record = nullptr; // the attribute asked, or whose formula or follow-up it is
    const char* name = nullptr;   // the fact file; lives while the source is in force
    uint32_t index = 0;           // the watcher's own number for the source (a rule's test)
};

struct ValueWatcher {
    // A value given to add_value: `given` the certainty that came in
    // (certainty x factor), `before` the certainty the value had (negative
    // when it is new), `after` what it has now, `method` the value
    // combining method that joined the two.
    void (*stored)(Attribute* attribute, const Value* value, double given, double before,
                   double after, uint16_t method, const ValueSource& source);
    // The value with that relation and word left the attribute.
    void (*dropped)(Attribute* attribute, uint16_t relation, const Word* word);
    // A new knowledge base replaces every record.
    void (*forget)();
};

// Switches the watcher on (null: off) while explanations are recorded;
// gives the previous one. Not a seam of the services record: the engine
// turns its own recording on and off, and storing tests it on every value.
const ValueWatcher* value_watcher_set(const ValueWatcher* watcher);
const ValueWatcher* value_watcher();

// Makes the source the one of every value stored until it is restored;
// gives the source that was in force.
ValueSource value_source_set(ValueSource source);
const ValueSource& value_source();

// Names the source for the life of the scope and restores the previous one
// afterwards, however the scope is left.
struct ValueSourceScope {
    explicit ValueSourceScope(ValueSource source);
    ~ValueSourceScope();
    ValueSourceScope(const ValueSourceScope&) = delete;
    ValueSourceScope& operator=(const ValueSourceScope&) = delete;
    ValueSource saved;
    bool active;
};
