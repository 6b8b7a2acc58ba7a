// Starting other programs: always with an argument list and the PATH
// search, never through a shell, so no character of a command line can do
// more than name the program and its arguments.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The longest command line run_program takes, and its most words (the
// program and 99 arguments). A longer line fails; it is never cut.
constexpr size_t COMMAND_LINE_MAX = 603;
constexpr size_t COMMAND_WORDS_MAX = 100;

// Splits a command line at runs of blanks into the program and its
// arguments. False for a line over COMMAND_LINE_MAX characters, with more
// than COMMAND_WORDS_MAX words, or with no word at all.
bool split_command_line(const std::string& line, std::vector<std::string>* words);

// Starts words[0] (looked for along PATH unless it holds a '/') with the
// words as its argument list. False when it cannot be started.
bool spawn_program(const std::vector<std::string>& words, pid_t* pid);
// Starts words[0] as spawn_program does, reading its standard input from a
// pipe whose writing end is *input (close-on-exec); its output and errors go
// to /dev/null, so that nothing it says reaches the screen.
bool spawn_with_input(const std::vector<std::string>& words, int* input, pid_t* pid);
// Waits for a started program. The status is its exit status, or 128 plus
// the signal that ended it.
bool wait_program(pid_t pid, int* status);

// Called around the run, through the services record: the screen leaves
// the terminal to the program and takes it back afterwards (null: nothing
// to hand over).
struct ProgramScreen {
    void (*leave)(void* context) = nullptr;
    void (*resume)(void* context) = nullptr;
};
// The pair of a program without a screen.
extern const ProgramScreen NO_PROGRAM_SCREEN;

// Runs a command line (the RUN action, the RUN guest service) and waits for
// it: 1 when the program could be started, 0 otherwise. The exit status goes
// to *status when given.
int run_program(const std::string& command_line, int* status = nullptr);
