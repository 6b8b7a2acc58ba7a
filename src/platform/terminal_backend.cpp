#include "platform/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/mouse.h"

namespace {

// Button-event tracking with SGR coordinates (1000 for terminals that know
// only press and release).
constexpr char MOUSE_ON[] = "\033[?1000h\033[?1002h\033[?1006h";
constexpr char MOUSE_OFF[] = "\033[?1006l\033[?1002l\033[?1000l";
// xterm's modifyOtherKeys: Tab, Enter and Backspace apart from Ctrl-I, -M, -H.
constexpr char KEYS_ON[] = "\033[>4;2m";
constexpr char KEYS_OFF[] = "\033[>4m";

TerminalOptions options;

SCREEN* screen = nullptr;
FILE* out_fp = nullptr;
FILE* in_fp = nullptr;
int in_fd = -1, out_fd = -1;
bool active = false;
bool left_terminal = false;
bool utf8 = true;
bool mono = false;
int colour_mode = 0; // 0 none, 8, 16
bool mouse_on = false;
bool other_keys = false;
bool input_closed = false;

uint16_t shown[SCREEN_CELLS];
bool shown_valid = false;
int cursor_r = 1, cursor_c = 1, visibility = CURSOR_NORMAL;
std::string too_small_text;
bool too_small_shown = false;

KeyDecoder decoder;
MouseTracker tracker;
std::deque<KeyInput> keys;
bool unmappable = false;

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
struct sigaction old_winch;

// What the signal-safe restore writes, worked out while the terminal is taken.
char reset_seq[512];
size_t reset_len = 0;
struct termios saved_tio;
bool have_tio = false;
volatile sig_atomic_t terminal_taken = 0;
bool restore_registered = false;

void write_all(int fd, const char* s, size_t n) {
    while (n) {
        const ssize_t w = write(fd, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

void write_str(const char* s) {
    write_all(out_fd, s, strlen(s));
}

// Async-signal-safe: gives the terminal back without ncurses.
void restore_terminal_now() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    write_all(out_fd, reset_seq, reset_len);
    if (have_tio) tcsetattr(in_fd, TCSANOW, &saved_tio);
}

// Set when a stop signal gave back the terminal the screen held: the next
// read or flush takes it again.
volatile sig_atomic_t stopped_taken = 0;

// kill -TSTP: the terminal is given back as at the end (mouse and key
// reporting off, the screen and the line mode restored), the process stops,
// and on SIGCONT the wake pipe says that the screen is to be taken again.
void on_stop(int) {
    const int saved = errno;
    if (terminal_taken) {
        restore_terminal_now();
        stopped_taken = 1;
    }
    struct sigaction stop_now {
    }, mine{};
    stop_now.sa_handler = SIG_DFL;
    sigemptyset(&stop_now.sa_mask);
    sigaction(SIGTSTP, &stop_now, &mine);
    raise(SIGTSTP);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr); // stops here until SIGCONT
    sigaction(SIGTSTP, &mine, nullptr);
    if (stopped_taken && wake_pipe[1] >= 0) {
        const ssize_t w = write(wake_pipe[1], "c", 1);
        (void)w;
    }
    errno = saved;
}

void on_winch(int) {
    const int saved = errno;
    resized = 1;
    if (wake_pipe[1] >= 0) {
        const ssize_t w = write(wake_pipe[1], "w", 1);
        (void)w;
    }
    errno = saved;
}

void append_reset(const char* s) {
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    const size_t n = strlen(s);
    if (reset_len + n < sizeof reset_seq) {
        memcpy(reset_seq + reset_len, s, n);
        reset_len += n;
    }
}

const char* cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void learn_terminal_keys() {
    static const struct {
        const char* cap;
        NamedKey key;
    } CAPS[] = {
        {"kcuu1", NamedKey::Up},     {"kcud1", NamedKey::Down},   {"kcub1", NamedKey::Left},
        {"kcuf1", NamedKey::Right},  {"khome", NamedKey::Home},   {"kend", NamedKey::End},
        {"kpp", NamedKey::PageUp},   {"knp", NamedKey::PageDown}, {"kich1", NamedKey::Insert},
        {"kdch1", NamedKey::Delete}, {"kb2", NamedKey::Centre},   {"kcbt", NamedKey::BackTab},
        {"kf1", NamedKey::F1},       {"kf2", NamedKey::F2},       {"kf3", NamedKey::F3},
        {"kf4", NamedKey::F4},       {"kf5", NamedKey::F5},       {"kf6", NamedKey::F6},
        {"kf7", NamedKey::F7},       {"kf8", NamedKey::F8},       {"kf9", NamedKey::F9},
        {"kf10", NamedKey::F10},     {"kf11", NamedKey::F11},     {"kf12", NamedKey::F12},
    };
    for (const auto& c : CAPS)
        if (const char* s = cap(c.cap)) key_decoder_add_sequence(&decoder, s, c.key);
}

// The PC's colour numbers in ANSI order (PC 1 is blue, ANSI 1 red).
constexpr short ANSI[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair 0 is the terminal's own default colours. Where the terminal has a pair
// to spare every combination gets its own; where it has exactly 64, pair 0
// is taken for light grey on black (the terminal's usual default), and the
// combination that would take it, black on black, takes pair 7 instead.
bool spare_pair = true;

short pair_of(int fg, int bg) {
    const int n = colour_mode == 16 ? bg * 16 + fg : bg * 8 + (fg & 7);
    if (spare_pair) return short(n + 1);
    return short(n == 7 ? 0 : n == 0 ? 7 : n);
}

void init_pairs() {
    const int fgs = colour_mode == 16 ? 16 : 8;
    spare_pair = COLOR_PAIRS > 8 * fgs;
    if (!spare_pair) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < fgs; ++fg) {
            const short p = pair_of(fg, bg);
            if (p == 0) continue;
            const short f = short(fg < 8 ? ANSI[fg] : ANSI[fg - 8] + 8);
            init_pair(p, f, ANSI[bg]);
        }
}

void cell_style(uint8_t attr, attr_t* a, short* pair) {
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    *a = A_NORMAL;
    *pair = 0;
    if (mono || colour_mode == 0) {
        if (bg) *a |= A_REVERSE;
        // Dark grey is the one grey without colours: dim, not bright.
        if (fg == 8)
            *a |= A_DIM;
        else if (fg & 8)
            *a |= A_BOLD;
        if ((fg & 7) == 1 && !bg) *a |= A_UNDERLINE;
        return;
    }
    *pair = pair_of(fg, bg);
    if (colour_mode == 8 && (fg & 8)) *a |= A_BOLD;
}

// Line-drawing fallback for terminals without UTF-8.
chtype narrow_glyph(uint8_t ch) {
    if (ch >= 32 && ch < 127) return ch;
    switch (ch) {
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
        return ACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
        return ACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
        return ACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
        return ACS_LRCORNER;
    case 0xC4:
    case 0xCD:
        return ACS_HLINE;
    case 0xB3:
    case 0xBA:
        return ACS_VLINE;
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
        return ACS_LTEE;
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
        return ACS_RTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
        return ACS_TTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
        return ACS_BTEE;
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
        return ACS_PLUS;
    case 0xB0:
    case 0xB1:
    case 0xB2:
        return ACS_CKBOARD;
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
        return ACS_BLOCK;
    case 0x18:
        return ACS_UARROW;
    case 0x19:
        return ACS_DARROW;
    case 0x1A:
    case 0x10:
        return ACS_RARROW;
    case 0x1B:
    case 0x11:
        return ACS_LARROW;
    case 0x07:
    case 0xF9:
    case 0xFA:
        return ACS_BULLET;
    case 0xF8:
        return ACS_DEGREE;
    case 0xF1:
        return ACS_PLMINUS;
    case 0x00:
    case 0xFF:
        return ' ';
    default:
        return '?';
    }
}

void draw_cell(int row, int col, uint16_t cell) {
    attr_t a;
    short pair;
    const uint8_t ch = uint8_t(cell & 0xFF);
    cell_style(uint8_t(cell >> 8), &a, &pair);
    if (utf8) {
        wchar_t w[2] = {wchar_t(cp437_to_unicode(ch)), 0};
        cchar_t cc;
        setcchar(&cc, w, a, pair, nullptr);
        mvwadd_wch(stdscr, row, col, &cc);
    } else {
        mvwaddch(stdscr, row, col, narrow_glyph(ch) | a | COLOR_PAIR(pair));
    }
}

bool too_small() {
    return LINES < SCREEN_ROWS || COLS < SCREEN_COLS;
}

void show_too_small() {
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    const int width = COLS > 0 ? COLS : 1;
    int row = 0;
    size_t i = 0;
    while (i < too_small_text.size() && row < LINES) {
        size_t n = std::min(too_small_text.size() - i, size_t(width));
        if (i + n < too_small_text.size()) {
            const size_t blank = too_small_text.rfind(' ', i + n);
            if (blank != std::string::npos && blank > i) n = blank - i + 1;
        }
        for (size_t k = 0; k < n; ++k) {
            const unsigned char c = too_small_text[i + k];
            mvwaddch(stdscr, row, int(k), c >= 32 && c < 127 ? c : '?');
        }
        i += n;
        ++row;
    }
    wnoutrefresh(stdscr);
    doupdate();
    too_small_shown = true;
}

uint64_t now() {
    return monotonic_ms();
}

void take_decoded() {
    DecodedInput in;
    while (key_decoder_next(&decoder, &in, now())) {
        if (in.type == DecodedInput::KEY)
            keys.push_back(in.key);
        else if (in.type == DecodedInput::UNMAPPABLE)
            unmappable = true;
        else if (mouse_on)
            mouse_tracker_feed(&tracker, in.mouse);
    }
}

void resume();

// After a stop signal: the terminal as the screen had it, every cell drawn
// again.
void come_back_after_stop() {
    if (!stopped_taken) return;
    stopped_taken = 0;
    if (!active || left_terminal) return;
    endwin();
    left_terminal = true;
    resume();
}

// Reads whatever input is waiting, without waiting.
void pump() {
    come_back_after_stop();
    if (!active || left_terminal) return;
    if (!input_closed) {
        uint8_t buf[512];
        for (;;) {
            pollfd p{in_fd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL) && !(p.revents & POLLIN)) {
                input_closed = true;
                break;
            }
            const ssize_t n = read(in_fd, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
            if (n <= 0) {
                input_closed = true;
                break;
            }
            key_decoder_feed(&decoder, buf, size_t(n), now());
            if (size_t(n) < sizeof buf) break;
        }
        // The terminal is gone: end as a hang-up does.
        if (input_closed) raise(SIGHUP);
    }
    take_decoded();
}

void enable_modes() {
    if (mouse_on) write_str(MOUSE_ON);
    if (other_keys) write_str(KEYS_ON);
}

void disable_modes() {
    if (mouse_on) write_str(MOUSE_OFF);
    if (other_keys) write_str(KEYS_OFF);
}

bool start(bool mouse) {
    if (active) return true;
    setlocale(LC_CTYPE, "");
    utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    in_fd = options.in_fd >= 0 ? options.in_fd : STDIN_FILENO;
    out_fd = options.out_fd >= 0 ? options.out_fd : STDOUT_FILENO;
    if (options.in_fd < 0 && (!isatty(in_fd) || !isatty(out_fd))) {
        const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0) return false;
        in_fd = out_fd = tty;
    }
    // Closes the terminal opened here, if any, when start-up fails.
    auto give_up = [] {
        if (in_fd != STDIN_FILENO && in_fd != options.in_fd) close(in_fd);
        return false;
    };
    have_tio = tcgetattr(in_fd, &saved_tio) == 0;
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return give_up();
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &old_winch);

    out_fp = fdopen(dup(out_fd), "w");
    in_fp = fdopen(dup(in_fd), "r");
    if (out_fp && in_fp) screen = newterm(options.term, out_fp, in_fp);
    if (!screen) {
        if (out_fp) fclose(out_fp);
        if (in_fp) fclose(in_fp);
        out_fp = in_fp = nullptr;
        sigaction(SIGWINCH, &old_winch, nullptr);
        close(wake_pipe[0]);
        close(wake_pipe[1]);
        wake_pipe[0] = wake_pipe[1] = -1;
        return give_up();
    }
    set_term(screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    colour_mode = 0;
    const char* no_colour = getenv("NO_COLOR");
    if (!(no_colour && *no_colour) && has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS > 128)
            colour_mode = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            colour_mode = 8;
        if (colour_mode) init_pairs();
    }
    key_decoder_init(&decoder, utf8);
    learn_terminal_keys();
    mouse_tracker_init(&tracker);
    keys.clear();
    unmappable = false;
    input_closed = false;
    const char* term = termname();
    mouse_on = mouse && cap("kmous") != nullptr;
    other_keys = term && strncmp(term, "linux", 5) != 0;

    reset_len = 0;
    if (mouse_on) append_reset(MOUSE_OFF);
    if (other_keys) append_reset(KEYS_OFF);
    append_reset(cap("sgr0"));
    append_reset(cap("cnorm"));
    append_reset(cap("rmcup"));
    if (!restore_registered) {
        restore_registered = true;
        // The cleanup registry runs it at the end, on the ending signals and
        // on the fatal ones.
        cleanup_register(restore_terminal_now, true);
        atexit(restore_terminal_now);
        // In place of the library's own, which knows nothing of the modes
        // turned on here; a stop signal ignored from the start stays so.
        struct sigaction tstp {
        }, previous{};
        tstp.sa_handler = on_stop;
        sigemptyset(&tstp.sa_mask);
        tstp.sa_flags = SA_RESTART;
        sigaction(SIGTSTP, &tstp, &previous);
        if (previous.sa_handler == SIG_IGN) sigaction(SIGTSTP, &previous, nullptr);
    }
    terminal_taken = 1;
    active = true;
    left_terminal = false;
    shown_valid = false;
    too_small_shown = false;
    resized = 0;
    enable_modes();
    curs_set(visibility);
    return true;
}

void stop() {
    if (!active) return;
    if (!left_terminal) {
        disable_modes();
        endwin();
    }
    terminal_taken = 0;
    if (have_tio) tcsetattr(in_fd, TCSANOW, &saved_tio);
    delscreen(screen);
    screen = nullptr;
    fclose(out_fp);
    fclose(in_fp);
    out_fp = in_fp = nullptr;
    sigaction(SIGWINCH, &old_winch, nullptr);
    close(wake_pipe[0]);
    close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
    if (in_fd != STDIN_FILENO && in_fd != options.in_fd) close(in_fd);
    active = false;
}

// NO_COLOR leaves the colours unstarted, so nothing asks for any colour.
bool has_colour() {
    return colour_mode != 0;
}

void set_monochrome(bool m) {
    if (m != mono) shown_valid = false;
    mono = m;
    // Monochrome draws in the terminal's own colours.
    if (active && colour_mode) {
        if (mono)
            use_default_colors();
        else if (!spare_pair)
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
}

void flush(const uint16_t* cells, bool all) {
    come_back_after_stop();
    if (!active || left_terminal) return;
    if (too_small()) {
        if (!too_small_shown || all) show_too_small();
        shown_valid = false;
        return;
    }
    if (too_small_shown) {
        werase(stdscr);
        too_small_shown = false;
        all = true;
    }
    if (all || !shown_valid) {
        for (int i = 0; i < SCREEN_CELLS; ++i)
            draw_cell(i / SCREEN_COLS, i % SCREEN_COLS, cells[i]);
    } else {
        for (int i = 0; i < SCREEN_CELLS; ++i)
            if (cells[i] != shown[i]) draw_cell(i / SCREEN_COLS, i % SCREEN_COLS, cells[i]);
    }
    memcpy(shown, cells, sizeof shown);
    shown_valid = true;
    wmove(stdscr, cursor_r - 1, cursor_c - 1);
    wnoutrefresh(stdscr);
    doupdate();
}

void place_cursor(int row, int col) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return;
    cursor_r = row;
    cursor_c = col;
}

void cursor_visibility(int v) {
    if (v == visibility) return;
    visibility = v;
    if (active && !left_terminal) curs_set(v);
}

void bell() {
    if (active && !left_terminal) beep();
}

// While the request to enlarge hides the screen, a key would act on what
// the user cannot see: only Ctrl-Q (Quit) is taken.
bool read_key(KeyInput* key) {
    pump();
    while (!keys.empty()) {
        *key = keys.front();
        keys.pop_front();
        if (!too_small_shown || (key->character == 17 && key->modifier == MOD_CTRL)) return true;
    }
    return false;
}

bool take_unmappable() {
    pump();
    const bool u = unmappable;
    unmappable = false;
    return u;
}

int read_mouse(bool report_release, int* x, int* y) {
    if (!mouse_on) return MOUSE_NONE;
    pump();
    const int kind = mouse_tracker_poll(&tracker, report_release, now(), x, y);
    return too_small_shown ? MOUSE_NONE : kind;
}

bool mouse_available() {
    return mouse_on;
}

int earliest(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

void wait_input(int timeout_ms) {
    if (!active || left_terminal) {
        if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
        return;
    }
    pump();
    if (!keys.empty() || unmappable || resized) return;
    const uint64_t t = now();
    int wait = earliest(timeout_ms, key_decoder_wait_ms(&decoder, t));
    if (mouse_on) wait = earliest(wait, mouse_tracker_wait_ms(&tracker, t));
    pollfd p[2] = {{input_closed ? -1 : in_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    poll(p, 2, wait);
    if (p[1].revents & POLLIN) {
        char buf[64];
        while (read(wake_pipe[0], buf, sizeof buf) > 0) {
        }
    }
}

void leave() {
    if (!active || left_terminal) return;
    disable_modes();
    endwin();
    terminal_taken = 0;
    left_terminal = true;
}

void resume() {
    if (!active || !left_terminal) return;
    left_terminal = false;
    terminal_taken = 1;
    reset_prog_mode();
    enable_modes();
    clearok(curscr, TRUE);
    curs_set(visibility);
    shown_valid = false;
    resized = 1; // the size may have changed meanwhile
}

bool take_resize() {
    if (!active || left_terminal || !resized) return false;
    resized = 0;
    winsize ws{};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    shown_valid = false;
    too_small_shown = false;
    return true;
}

void set_too_small_text(const char* text) {
    if (text && *text) too_small_text = text;
}

} // namespace

const DisplayBackend terminal_backend = {
    "terminal",
    start,
    stop,
    has_colour,
    set_monochrome,
    flush,
    place_cursor,
    cursor_visibility,
    bell,
    read_key,
    take_unmappable,
    read_mouse,
    mouse_available,
    wait_input,
    leave,
    resume,
    take_resize,
    set_too_small_text,
};

void terminal_backend_configure(const TerminalOptions& o) {
    options = o;
}
