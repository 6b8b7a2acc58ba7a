// A small zoo knowledge base built through the model's operations, and the
// helpers the report tests share.
#pragma once

#include <string>

#include "model/records.h"

#include "../support/clause.h"
#include "../support/files.h"

struct Zoo {
    Object *animal, *dog, *cat, *weather;
    Attribute *animal_color, *animal_legs, *dog_color, *dog_legs, *cat_color, *weather_general;
    Rule *r1, *r2, *r3;
};

// Every test program of these reports gets the catalogue and one scratch
// directory, removed when it ends.
// A fresh empty knowledge base whose file is path.
void fresh_kb(const char* path);
Attribute* attribute_named(Object* object, const char* name);
void build_zoo(Zoo* zoo);
// The file's text with each marked line shown with "@" in place of its
// marker, as the expected texts write it.
std::string shown_markers(const std::string& text);
