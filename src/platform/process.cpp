#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {
const ProgramScreen* program_screen = nullptr;
}

const ProgramScreen* program_screen_install(const ProgramScreen* screen) {
    const ProgramScreen* previous = program_screen;
    program_screen = screen;
    return previous;
}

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
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

bool wait_program(pid_t pid, int* status) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return false;
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

int run_program(const std::string& command_line, int* status) {
    std::vector<std::string> words;
    if (!split_command_line(command_line, &words)) return 0;
    const ProgramScreen* screen = program_screen;
    if (screen && screen->leave) screen->leave();
    pid_t pid = 0;
    const bool started = spawn_program(words, &pid);
    int code = 0;
    if (started) wait_program(pid, &code);
    if (screen && screen->resume) screen->resume();
    if (started && status) *status = code;
    return started ? 1 : 0;
}
