// Three sample consultations, each a knowledge base with an answers file
// (NAME.answers) and the facts a consultation with those answers ends with
// (NAME.fct), built through the model's operations.
#pragma once

#include <string>

// The consultations ("identify", "car", "credit"), null-terminated.
extern const char* const CONSULTATION_NAMES[];
// Builds the consultation into the fresh current knowledge base.
bool build_consultation(const std::string& name);
