// The records a save will make: the attributes and objects its rows and
// expressions name that do not exist yet. A form's checks gather them and,
// last of all, ask about them; only the store makes them, so a save that
// is refused leaves nothing behind.
#pragma once

#include <string>
#include <vector>

#include "expr/parser.h"

struct Missing {
    std::vector<MissingReference> attributes;
    std::vector<std::string> objects;

    // Each is noted once, and only when it does not exist.
    void attribute(const std::string& object, const std::string& attribute);
    void object(const std::string& name);
    // The references of an expression text; false when one cannot be made.
    bool expression(const std::string& text);
    // With confirm_creation on, asks whether to create each attribute and
    // each object; false at the first refusal.
    bool confirm() const;
};

// Makes the attributes an expression text refers to, so that parsing it
// finds them all and asks nothing more.
void make_references(const std::string& text);
