#include "platform/terminal_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cleanup.h"

extern char** environ;

namespace {

// xterm mouse reports (presses, in SGR form) while the key is awaited.
constexpr char MOUSE_ON[] = "\033[?1000h\033[?1006h";
constexpr char MOUSE_OFF[] = "\033[?1006l\033[?1000l";

// A write may take only part of the text: if 10 of 16 bytes go out, the next turn sends the last
// 6. An interrupted write is repeated; any other failure drops the rest silently.
void write_all(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= size_t(n);
    }
}

// Makes this process's group the terminal's foreground again; a job-control
// shell that ended may have left its own there.
void take_foreground() {
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return;
    if (tcgetpgrp(tty) != getpgrp()) {
        struct sigaction ignore {
        }, previous{};
        // Setting the foreground from a background group raises SIGTTOU, whose default action
        // would stop this process, so it is ignored just for the call.
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTTOU, &ignore, &previous);
        tcsetpgrp(tty, getpgrp());
        sigaction(SIGTTOU, &previous, nullptr);
    }
    close(tty);
}

// The program on the terminal, while it runs: when this process is ended
// by a signal, it goes too (a hang-up, which interactive shells obey),
// rather than keep the terminal with nobody waiting for it.
volatile sig_atomic_t running_child = 0;

void hang_up_child() {
    const pid_t pid = pid_t(running_child);
    if (pid <= 0) return;
    // A job-control shell runs in a process group of its own.
    kill(-pid, SIGHUP);
    kill(pid, SIGHUP);
    kill(pid, SIGCONT);
}

} // namespace

bool run_on_terminal(const std::vector<std::string>& words, int* status) {
    if (words.empty() || words[0].empty()) return false;
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const bool started =
        posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    int raw = 0;
    if (started) {
        static const bool registered = cleanup_register(hang_up_child, true);
        (void)registered;
        running_child = pid;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        running_child = 0;
    }
    take_foreground();
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (started && status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return started;
}

bool terminal_wait_key() {
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return false;
    termios saved{};
    if (tcgetattr(tty, &saved) != 0) {
        close(tty);
        return false;
    }
    termios raw = saved;
    // Without ICANON a key arrives without Enter, and without ISIG Ctrl-C counts as a key instead
    // of interrupting this process.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &raw);
    write_all(tty, MOUSE_ON, sizeof MOUSE_ON - 1);
    pollfd p{tty, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    // The key, and whatever of its sequence (or of the click's) follows.
    char buffer[64];
    // An arrow key sends several bytes, such as ESC [ A. Reading goes on until 30 ms pass without
    // input, so that the tail is not taken for later keys.
    do
        if (read(tty, buffer, sizeof buffer) <= 0) break;
    while (poll(&p, 1, 30) > 0);
    write_all(tty, MOUSE_OFF, sizeof MOUSE_OFF - 1);
    tcsetattr(tty, TCSANOW, &saved);
    close(tty);
    return true;
}

// The carriage return is explicit, so the next line starts at the left edge even when the terminal
// does not translate newlines.
void terminal_write_line(const std::string& text) {
    const int tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (tty < 0) return;
    const std::string line = text + "\r\n";
    write_all(tty, line.data(), line.size());
    close(tty);
}
