// The sample knowledge bases, built through the model's operations as a
// knowledge engineer's editing would build them.
#pragma once

#include <string>

// The names of the samples ("animals", "loan"), null-terminated.
extern const char* const SAMPLE_NAMES[];
// Builds the sample into the (fresh) current knowledge base.
bool build_sample(const std::string& name);
