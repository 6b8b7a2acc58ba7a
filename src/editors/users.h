// What still uses a record that cannot be deleted, as the warning names it:
// the first few users, rules by number, objects and attributes by name.
#pragma once

#include <string>

// Empty when nothing is named.
std::string attribute_users(void* attribute);
std::string object_users(void* object);
std::string word_users(void* word);
