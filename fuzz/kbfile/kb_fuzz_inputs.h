// What the knowledge-base and fact-file fuzz targets do with one input. The regression test replays
// the inputs that once failed through the same operations.
#pragma once

#include <cstddef>
#include <cstdint>

// Loads the bytes as a knowledge-base file; whatever loads must save, load
// again without a missing reference and save to the same bytes; then it is
// consulted (all goals, then forward chaining, a bounded number of rules
// tried) and what that found must save and load back the same way. Aborts
// when it does not.
void fuzz_kb_reader(const uint8_t* data, size_t size);
// Loads the bytes as a knowledge base's text; one that does not load must
// say why, within the bound of errors; whatever loads writes a text that
// loads and writes again the same, also through a .kb.
void fuzz_kbs_reader(const uint8_t* data, size_t size);
// Reads the bytes as a fact file into a small knowledge base, then saves
// the facts and reads them back.
void fuzz_fact_reader(const uint8_t* data, size_t size);
