// Generated knowledge bases for the inference benchmarks, built through the
// model's operations: chains, fans and classes of instances.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"

enum FamilyKind {
    FAMILY_CHAIN,     // rule i: a(i-1) is yes -> a(i) is yes; a0 known
    FAMILY_FAN,       // rule i: t is yes -> x(i) is yes; t known
    FAMILY_BACKWARD,  // the chain, sought backwards from its last attribute
    FAMILY_INSTANCES, // a class of instances, 10 chained rules on the class
};

struct Family {
    const char* name;
    FamilyKind kind;
    int forward_order; // 0 attribute, 1 rule (forward families only)
    int size;          // rules, or instances for FAMILY_INSTANCES
};

// Builds the family into a fresh knowledge base; gives the attribute or goal
// to pursue (backward and instance families).
struct Built {
    Attribute* sought = nullptr;
    Goal* goal = nullptr;
};
Built build_family(const Family& family);

// Runs the family's inference command once; false when it did not reach
// its result (a benchmark that does not do its work must not count).
bool run_family(const Family& family, const Built& built);
