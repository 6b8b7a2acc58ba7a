// How far a long run of inference has got, for whoever shows it: standard
// error in the non-interactive mode, the Working indicator on the screen.
// The engine reports at its steps; what is installed is told at most every
// PROGRESS_INTERVAL_US, and only once a run has lasted PROGRESS_DELAY_US, so
// a short run shows nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/run.h"

constexpr uint64_t PROGRESS_INTERVAL_US = 250000;
constexpr uint64_t PROGRESS_DELAY_US = 500000;

struct Progress {
    std::string goal;    // "object attribute" of the outermost goal sought; "" for none
    uint32_t goals_done; // of the goals command; 0 of 0 for any other run
    uint32_t goals_total;
    uint64_t bindings; // rules tested so far, each in one binding of instances
    double elapsed;    // seconds since the outermost run began
};

// Given by the services record; with its operations null nothing is shown.
struct ProgressDisplay {
    void (*show)(void* context, const Progress& progress) = nullptr;
    void (*clear)(void* context) = nullptr; // the run ended after something was shown
};
// The display that shows nothing.
extern const ProgressDisplay NO_PROGRESS;

// A run begins and ends (runs may nest: the outermost counts).
void progress_begin();
void progress_end();
// The goals command has done `done` of its `total` goals.
void progress_goals(uint32_t done, uint32_t total);
// A step of the run; cheap unless the display is due.
void progress_step(const InferenceRun* run);
// The text of the non-interactive mode's line (and the screen's tests).
std::string progress_text(const Progress& progress);
