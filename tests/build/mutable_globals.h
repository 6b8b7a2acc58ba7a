// Finds the variables of static storage that a source file may change: those
// at namespace scope and the static locals of its functions. It reads the
// source as the project writes it (clang-format's layout), not every C++.
#pragma once

#include <string>
#include <vector>

struct MutableGlobal {
    std::string name; // the declarator's name, qualified as written
    int line = 0;
    bool local = false; // a static local of a function
};

std::vector<MutableGlobal> find_mutable_globals(const std::string& source);
