// The program's start and end: the command line, the companion files, the
// run-time services that come up before anything else, and shutdown.
#pragma once

#include <string>
#include <vector>

// What the command line asked for.
struct CommandLine {
    std::vector<std::string> arguments;     // everything after the program's path, in order
    std::vector<std::string> kb_names;      // arguments that name a knowledge base
    std::vector<std::string> other_options; // options start-up leaves to the non-interactive mode
    bool mono = false;                      // -B, -b, /B, /b or --mono
    bool no_mouse = false;                  // --no-mouse
};

// What start-up took from the command line for the session.
struct StartupChoices {
    // Full path of the knowledge base named on the command line; empty when
    // none was found or once the first Open has taken it.
    std::string kb_path;
    // The knowledge base named on the command line when none of the names
    // was found; the first Open says so before it offers the file selector.
    std::string kb_missing;
    bool mono = false;     // the screen uses the monochrome attribute set
    bool no_mouse = false; // the mouse stays off
};
extern StartupChoices startup_choices;

// Sorts the arguments into options and knowledge-base names. An argument
// beginning with '-' is an option: "-B" or "-b" with anything after the
// letter, and "--mono", select monochrome; "--no-mouse" turns the mouse off;
// any other goes to other_options. "/B" and "/b" alone are options too.
// Every other argument, absolute paths included, names a knowledge base.
void parse_command_line(int argc, const char* const* argv, CommandLine* out);
// Looks for a knowledge base along the search path: each directory is tried
// with the name as given, then with ".kb" appended. A name beginning with
// '/' is tried as it stands only.
bool find_knowledge_base(const std::string& name, std::string* path);
// Sets startup_choices.kb_path to the last of the names found as a knowledge base
// (empty when none is found). Each name is looked for along the whole path.
void choose_startup_kb(const std::vector<std::string>& names);

// Sets the locale's character type from the environment (numbers stay in the
// C locale), records start_dir and program_dir, parses the command line, sets
// the options and startup_choices.kb_path (the last knowledge-base name found).
void startup_begin(int argc, const char* const* argv, CommandLine* command_line);
// Looks for wyndrell.msg and wyndrell.res along the search path and records
// msg_path and res_path. Gives the text to print when one is missing (the
// missing files and the directories searched), or the empty text when both
// were found.
std::string locate_companion_files();
// Prints that text on standard error and exits with status 255 when a
// companion file is missing.
void startup_find_companions();
// Makes the scratch directory and installs the handlers that remove it on
// SIGTERM, SIGHUP and (when handle_interrupt) SIGINT, and the memory panic
// for every refused allocation. False when the scratch directory cannot be
// made.
bool startup_services(bool handle_interrupt);

// Adds a step to shutdown (closing windows, giving the terminal back). Steps
// run newest first.
bool shutdown_add_step(void (*step)());
// Runs the shutdown steps, forgets the cached messages, runs the cleanup
// registry (the scratch directory goes), flushes the standard streams and
// ends the process with the status.
[[noreturn]] void shutdown(int status);
