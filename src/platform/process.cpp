/*
 * Splits command lines into words and starts programs from them with posix_spawnp, either plainly
 * or with a pipe as standard input. Both ways of starting return at once with a process id, which
 * the caller passes to wait_program to collect the result. run_program does the whole sequence for
 * a command line, with the screen handed over around it.
 */
#include "platform/process.h"

#include "platform/services.h"
#include "platform/terminal_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

const ProgramScreen NO_PROGRAM_SCREEN = {.leave = nullptr, .resume = nullptr};

// Only the space separates; tabs and quotes are ordinary characters. "ls  -l " gives "ls" and
// "-l". Once words is given, a failure leaves it empty.
bool split_command_line(const std::string& line, std::vector<std::string>* words) {
    if (!words) return false;
    words->clear();
    if (line.size() > COMMAND_LINE_MAX) return false;
    size_t at = 0;
    for (;;) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at == line.size()) break;
        const size_t end = line.find(' ', at);
        // Tested before adding, so the 100th word is accepted and the 101st fails the line.
        if (words->size() == COMMAND_WORDS_MAX) {
            words->clear();
            return false;
        }
        words->push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end;
    }
    return !words->empty();
}

bool spawn_program(const std::vector<std::string>& words, pid_t* pid) {
    if (words.empty() || words[0].empty() || !pid) return false;
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // The pointers lead into the strings of words, which must stay unchanged until the spawn
    // returns.
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

bool spawn_with_input(const std::vector<std::string>& words, int* input, pid_t* pid) {
    if (words.empty() || words[0].empty() || !pid || !input) return false;
    int fds[2];
    // Close-on-exec keeps the writing end out of the child, which would otherwise hold its own
    // input open and never see its end.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Must follow the opening of descriptor 1, which it copies.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const bool started = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (!started) {
        close(fds[1]);
        return false;
    }
    *input = fds[1];
    return true;
}

bool wait_program(pid_t pid, int* status) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return false;
    // Exit status 3 gives 3; an end by signal 9 gives 137.
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

int run_program(const std::string& command_line, int* status) {
    std::vector<std::string> words;
    if (!split_command_line(command_line, &words)) return 0;
    const Seam<ProgramScreen>& seam = services().program_screen;
    const ProgramScreen* screen = services_need(seam, "program_screen");
    if (screen && screen->leave) screen->leave(seam.context);
    // The interrupt key meant for the program must not end this one.
    int code = 0;
    const bool started = run_on_terminal(words, &code);
    // Runs even when the program did not start, since the screen has already left the terminal.
    if (screen && screen->resume) screen->resume(seam.context);
    if (started && status) *status = code;
    return started ? 1 : 0;
}
