// Forward chaining: from changed values to what follows from them, by an
// agenda of changed attributes or by sweeps over all rules.
#pragma once

#include <cstdint>

// How many times one rule may be taken up in one forward run beyond the
// number of rules: a run that needs more is caught in a loop of changing
// certainties and stops.
constexpr uint32_t FORWARD_ROUNDS_MARGIN = 1000;

// Runs forward chaining; true when some rule stored a value. With pursue,
// unknown premise attributes are sought backwards (and may be asked).
// *aborted, when given, tells whether the run was stopped.
bool forward_chain(bool pursue, bool* aborted = nullptr);

// The Forwardchain command; false when the run was aborted.
bool forwardchain_command();
