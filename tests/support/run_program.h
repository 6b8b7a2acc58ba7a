// Runs the built program as a user would: arguments, a standard input, and
// what it wrote to standard output and standard error, with its status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"

struct ProgramOutcome {
    int status; // exit status, -1 when it did not exit
    int signal; // the signal that ended it, 0 when it exited
    std::string out, err;
};

// In a child process: runs the program with the arguments in place of the
// child; a program that cannot be run ends the child with status 127.
[[noreturn]] inline void exec_program(const std::string& program,
                                      const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Runs WYNDRELL_BUILD_DIR/wyndrell with the arguments; its streams are files
// in dir (which must end in '/'), standard input holding `input`. in_child,
// when given, runs in the child just before the program starts (limits,
// environment).
inline ProgramOutcome run_wyndrell(const std::vector<std::string>& arguments,
                                   const std::string& dir, const std::string& input = "",
                                   const std::function<void()>& in_child = {}) {
    const std::string program = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
    const std::string in = dir + "stdin", out = dir + "stdout", err = dir + "stderr";
    std::ofstream(in, std::ios::binary) << input;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open(in.c_str(), O_RDONLY), 0);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        if (in_child) in_child();
        exec_program(program, arguments);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0, file_bytes(out), file_bytes(err)};
}
