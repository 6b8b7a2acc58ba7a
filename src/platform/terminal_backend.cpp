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

#include <array>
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

// Everything the backend holds while it has the terminal. The signal
// handlers and the restore run by the cleanup registry reach it by name, as
// a signal brings no context: what they read or write is set up before the
// handlers are installed, and their flags are volatile sig_atomic_t.
struct Terminal {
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
    // Pair 0 is the terminal's own default colours. Where the terminal has a
    // pair to spare every combination gets its own; where it has exactly 64,
    // pair 0 is taken for light grey on black (the terminal's usual default),
    // and the combination that would take it, black on black, takes pair 7
    // instead.
    bool spare_pair = true;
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
    // Set when a stop signal gave back the terminal the screen held: the next
    // read or flush takes it again.
    volatile sig_atomic_t stopped_taken = 0;
    bool restore_registered = false;
};
Terminal the_terminal;

Terminal& of(void* context) {
    return *static_cast<Terminal*>(context);
}

// Goes on after short writes and interruptions and gives up on other errors. It uses write alone,
// so signal handlers can call it.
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

void write_str(const Terminal& t, const char* s) {
    write_all(t.out_fd, s, strlen(s));
}

// Async-signal-safe: gives the terminal back without ncurses.
void restore_terminal(Terminal& t) {
    if (!t.terminal_taken) return;
    t.terminal_taken = 0;
    write_all(t.out_fd, t.reset_seq, t.reset_len);
    if (t.have_tio) tcsetattr(t.in_fd, TCSANOW, &t.saved_tio);
}

void restore_terminal_now() {
    restore_terminal(the_terminal);
}

// kill -TSTP: the terminal is given back as at the end (mouse and key
// reporting off, the screen and the line mode restored), the process stops,
// and on SIGCONT the wake pipe says that the screen is to be taken again.
void on_stop(int) {
    const int saved = errno;
    Terminal& t = the_terminal;
    if (t.terminal_taken) {
        restore_terminal(t);
        t.stopped_taken = 1;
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
    if (t.stopped_taken && t.wake_pipe[1] >= 0) {
        const ssize_t w = write(t.wake_pipe[1], "c", 1);
        (void)w;
    }
    errno = saved;
}

void on_winch(int) {
    const int saved = errno;
    Terminal& t = the_terminal;
    t.resized = 1;
    if (t.wake_pipe[1] >= 0) {
        const ssize_t w = write(t.wake_pipe[1], "w", 1);
        (void)w;
    }
    errno = saved;
}

void append_reset(Terminal& t, const char* s) {
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    const size_t n = strlen(s);
    if (t.reset_len + n < sizeof t.reset_seq) {
        memcpy(t.reset_seq + t.reset_len, s, n);
        t.reset_len += n;
    }
}

// tigetstr gives -1 for a name that is not a string capability and null for one the terminal
// lacks; both become null here.
const char* cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void learn_terminal_keys(Terminal& t) {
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
        if (const char* s = cap(c.cap)) key_decoder_add_sequence(&t.decoder, s, c.key);
}

// The PC's colour numbers in ANSI order (PC 1 is blue, ANSI 1 red).
constexpr short ANSI[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short pair_of(const Terminal& t, int fg, int bg) {
    const int n = t.colour_mode == 16 ? bg * 16 + fg : bg * 8 + (fg & 7);
    if (t.spare_pair) return short(n + 1);
    return short(n == 7 ? 0 : n == 0 ? 7 : n);
}

void init_pairs(Terminal& t) {
    const int fgs = t.colour_mode == 16 ? 16 : 8;
    t.spare_pair = COLOR_PAIRS > 8 * fgs;
    if (!t.spare_pair) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < fgs; ++fg) {
            const short p = pair_of(t, fg, bg);
            if (p == 0) continue;
            const short f = short(fg < 8 ? ANSI[fg] : ANSI[fg - 8] + 8);
            init_pair(p, f, ANSI[bg]);
        }
}

void cell_style(const Terminal& t, uint8_t attr, attr_t* a, short* pair) {
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    *a = A_NORMAL;
    *pair = 0;
    if (t.mono || t.colour_mode == 0) {
        if (bg) *a |= A_REVERSE;
        // Dark grey is the one grey without colours: dim, not bright.
        if (fg == 8)
            *a |= A_DIM;
        else if (fg & 8)
            *a |= A_BOLD;
        if ((fg & 7) == 1 && !bg) *a |= A_UNDERLINE;
        return;
    }
    *pair = pair_of(t, fg, bg);
    if (t.colour_mode == 8 && (fg & 8)) *a |= A_BOLD;
}

// Line-drawing fallback for terminals without UTF-8: each code page 437
// character with its line-drawing letter (the VT100 one ncurses maps), or a
// blank.
struct NarrowGlyph {
    uint8_t code;
    char acs;
};
constexpr char BLANK = ' ';
constexpr NarrowGlyph NARROW_GLYPHS[] = {
    {0xDA, 'l'},   {0xC9, 'l'},   {0xD5, 'l'}, {0xD6, 'l'},              // upper left corner
    {0xBF, 'k'},   {0xBB, 'k'},   {0xB8, 'k'}, {0xB7, 'k'},              // upper right corner
    {0xC0, 'm'},   {0xC8, 'm'},   {0xD4, 'm'}, {0xD3, 'm'},              // lower left corner
    {0xD9, 'j'},   {0xBC, 'j'},   {0xBE, 'j'}, {0xBD, 'j'},              // lower right corner
    {0xC4, 'q'},   {0xCD, 'q'},                                          // horizontal line
    {0xB3, 'x'},   {0xBA, 'x'},                                          // vertical line
    {0xC3, 't'},   {0xCC, 't'},   {0xC6, 't'}, {0xC7, 't'},              // tee pointing right
    {0xB4, 'u'},   {0xB9, 'u'},   {0xB5, 'u'}, {0xB6, 'u'},              // tee pointing left
    {0xC2, 'w'},   {0xCB, 'w'},   {0xD1, 'w'}, {0xD2, 'w'},              // tee pointing down
    {0xC1, 'v'},   {0xCA, 'v'},   {0xCF, 'v'}, {0xD0, 'v'},              // tee pointing up
    {0xC5, 'n'},   {0xCE, 'n'},   {0xD7, 'n'}, {0xD8, 'n'},              // crossing
    {0xB0, 'a'},   {0xB1, 'a'},   {0xB2, 'a'},                           // shades
    {0xDB, '0'},   {0xDC, '0'},   {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'}, // blocks
    {0x18, '-'},   {0x19, '.'},   {0x1A, '+'}, {0x10, '+'}, {0x1B, ','}, {0x11, ','}, // arrows
    {0x07, '~'},   {0xF9, '~'},   {0xFA, '~'},                                        // bullets
    {0xF8, 'f'},   {0xF1, 'g'}, // degree, plus-minus
    {0x00, BLANK}, {0xFF, BLANK},
};

// The table by code, for one look-up a cell; 0 where the character has no
// stand-in.
constexpr std::array<char, 256> narrow_by_code() {
    std::array<char, 256> a{};
    for (const NarrowGlyph& g : NARROW_GLYPHS)
        a[g.code] = g.acs;
    return a;
}
constexpr std::array<char, 256> NARROW_BY_CODE = narrow_by_code();

chtype narrow_glyph(uint8_t ch) {
    if (ch >= 32 && ch < 127) return ch;
    const char acs = NARROW_BY_CODE[ch];
    if (acs == 0) return '?';
    if (acs == BLANK) return ' ';
    return NCURSES_ACS(acs);
}

void draw_cell(const Terminal& t, int row, int col, uint16_t cell) {
    attr_t a;
    short pair;
    const uint8_t ch = uint8_t(cell & 0xFF);
    cell_style(t, uint8_t(cell >> 8), &a, &pair);
    if (t.utf8) {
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

void show_too_small(Terminal& t) {
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    const std::string& text = t.too_small_text;
    const int width = COLS > 0 ? COLS : 1;
    int row = 0;
    size_t i = 0;
    while (i < text.size() && row < LINES) {
        size_t n = std::min(text.size() - i, size_t(width));
        if (i + n < text.size()) {
            const size_t blank = text.rfind(' ', i + n);
            if (blank != std::string::npos && blank > i) n = blank - i + 1;
        }
        for (size_t k = 0; k < n; ++k) {
            const unsigned char c = text[i + k];
            mvwaddch(stdscr, row, int(k), c >= 32 && c < 127 ? c : '?');
        }
        i += n;
        ++row;
    }
    wnoutrefresh(stdscr);
    doupdate();
    t.too_small_shown = true;
}

uint64_t now() {
    return monotonic_ms();
}

void take_decoded(Terminal& t) {
    DecodedInput in;
    while (key_decoder_next(&t.decoder, &in, now())) {
        if (in.type == DecodedInput::KEY)
            t.keys.push_back(in.key);
        else if (in.type == DecodedInput::UNMAPPABLE)
            t.unmappable = true;
        else if (t.mouse_on)
            mouse_tracker_feed(&t.tracker, in.mouse);
    }
}

void resume(void* context);

// After a stop signal: the terminal as the screen had it, every cell drawn
// again.
void come_back_after_stop(Terminal& t) {
    if (!t.stopped_taken) return;
    t.stopped_taken = 0;
    if (!t.active || t.left_terminal) return;
    endwin();
    t.left_terminal = true;
    resume(&t);
}

// Reads whatever input is waiting, without waiting.
void pump(Terminal& t) {
    come_back_after_stop(t);
    if (!t.active || t.left_terminal) return;
    if (!t.input_closed) {
        uint8_t buf[512];
        for (;;) {
            pollfd p{t.in_fd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL) && !(p.revents & POLLIN)) {
                t.input_closed = true;
                break;
            }
            const ssize_t n = read(t.in_fd, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
            if (n <= 0) {
                t.input_closed = true;
                break;
            }
            key_decoder_feed(&t.decoder, buf, size_t(n), now());
            if (size_t(n) < sizeof buf) break;
        }
        // The terminal is gone: end as a hang-up does.
        if (t.input_closed) raise(SIGHUP);
    }
    take_decoded(t);
}

void enable_modes(const Terminal& t) {
    if (t.mouse_on) write_str(t, MOUSE_ON);
    if (t.other_keys) write_str(t, KEYS_ON);
}

void disable_modes(const Terminal& t) {
    if (t.mouse_on) write_str(t, MOUSE_OFF);
    if (t.other_keys) write_str(t, KEYS_OFF);
}

// Closes the terminal opened by start, if any.
void close_own_terminal(const Terminal& t) {
    if (t.in_fd != STDIN_FILENO && t.in_fd != t.options.in_fd) close(t.in_fd);
}

// What start takes before the screen, given back when the screen cannot be
// had or has been given up.
void release_streams(Terminal& t) {
    if (t.out_fp) fclose(t.out_fp);
    if (t.in_fp) fclose(t.in_fp);
    t.out_fp = t.in_fp = nullptr;
    sigaction(SIGWINCH, &t.old_winch, nullptr);
    close(t.wake_pipe[0]);
    close(t.wake_pipe[1]);
    t.wake_pipe[0] = t.wake_pipe[1] = -1;
    close_own_terminal(t);
}

bool start(void* context, bool mouse) {
    Terminal& t = of(context);
    if (t.active) return true;
    setlocale(LC_CTYPE, "");
    t.utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    t.in_fd = t.options.in_fd >= 0 ? t.options.in_fd : STDIN_FILENO;
    t.out_fd = t.options.out_fd >= 0 ? t.options.out_fd : STDOUT_FILENO;
    if (t.options.in_fd < 0 && (!isatty(t.in_fd) || !isatty(t.out_fd))) {
        const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0) return false;
        t.in_fd = t.out_fd = tty;
    }
    t.have_tio = tcgetattr(t.in_fd, &t.saved_tio) == 0;
    if (pipe2(t.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        close_own_terminal(t);
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &t.old_winch);

    t.out_fp = fdopen(fcntl(t.out_fd, F_DUPFD_CLOEXEC, 0), "w");
    t.in_fp = fdopen(fcntl(t.in_fd, F_DUPFD_CLOEXEC, 0), "r");
    if (t.out_fp && t.in_fp) t.screen = newterm(t.options.term, t.out_fp, t.in_fp);
    if (!t.screen) {
        release_streams(t);
        return false;
    }
    set_term(t.screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    t.colour_mode = 0;
    const char* no_colour = getenv("NO_COLOR");
    if (!(no_colour && *no_colour) && has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS > 128)
            t.colour_mode = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            t.colour_mode = 8;
        if (t.colour_mode) init_pairs(t);
    }
    key_decoder_init(&t.decoder, t.utf8);
    learn_terminal_keys(t);
    mouse_tracker_init(&t.tracker);
    t.keys.clear();
    t.unmappable = false;
    t.input_closed = false;
    const char* term = termname();
    t.mouse_on = mouse && cap("kmous") != nullptr;
    t.other_keys = term && strncmp(term, "linux", 5) != 0;

    t.reset_len = 0;
    if (t.mouse_on) append_reset(t, MOUSE_OFF);
    if (t.other_keys) append_reset(t, KEYS_OFF);
    append_reset(t, cap("sgr0"));
    append_reset(t, cap("cnorm"));
    append_reset(t, cap("rmcup"));
    if (!t.restore_registered) {
        t.restore_registered = true;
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
    t.terminal_taken = 1;
    t.active = true;
    t.left_terminal = false;
    t.shown_valid = false;
    t.too_small_shown = false;
    t.resized = 0;
    enable_modes(t);
    curs_set(t.visibility);
    return true;
}

void stop(void* context) {
    Terminal& t = of(context);
    if (!t.active) return;
    if (!t.left_terminal) {
        disable_modes(t);
        endwin();
    }
    t.terminal_taken = 0;
    if (t.have_tio) tcsetattr(t.in_fd, TCSANOW, &t.saved_tio);
    delscreen(t.screen);
    t.screen = nullptr;
    release_streams(t);
    t.active = false;
}

// NO_COLOR leaves the colours unstarted, so nothing asks for any colour.
bool has_colour(void* context) {
    return of(context).colour_mode != 0;
}

void set_monochrome(void* context, bool m) {
    Terminal& t = of(context);
    if (m != t.mono) t.shown_valid = false;
    t.mono = m;
    // Monochrome draws in the terminal's own colours.
    if (t.active && t.colour_mode) {
        if (t.mono)
            use_default_colors();
        else if (!t.spare_pair)
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
}

void flush(void* context, const uint16_t* cells, bool all) {
    Terminal& t = of(context);
    come_back_after_stop(t);
    if (!t.active || t.left_terminal) return;
    if (too_small()) {
        if (!t.too_small_shown || all) show_too_small(t);
        t.shown_valid = false;
        return;
    }
    if (t.too_small_shown) {
        werase(stdscr);
        t.too_small_shown = false;
        all = true;
    }
    if (all || !t.shown_valid) {
        for (int i = 0; i < SCREEN_CELLS; ++i)
            draw_cell(t, i / SCREEN_COLS, i % SCREEN_COLS, cells[i]);
    } else {
        for (int i = 0; i < SCREEN_CELLS; ++i)
            if (cells[i] != t.shown[i]) draw_cell(t, i / SCREEN_COLS, i % SCREEN_COLS, cells[i]);
    }
    memcpy(t.shown, cells, sizeof t.shown);
    t.shown_valid = true;
    wmove(stdscr, t.cursor_r - 1, t.cursor_c - 1);
    wnoutrefresh(stdscr);
    doupdate();
}

void place_cursor(void* context, int row, int col) {
    Terminal& t = of(context);
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return;
    t.cursor_r = row;
    t.cursor_c = col;
}

void cursor_visibility(void* context, int v) {
    Terminal& t = of(context);
    if (v == t.visibility) return;
    t.visibility = v;
    if (t.active && !t.left_terminal) curs_set(v);
}

void bell(void* context) {
    const Terminal& t = of(context);
    if (t.active && !t.left_terminal) beep();
}

// While the request to enlarge hides the screen, a key would act on what
// the user cannot see: only Ctrl-Q (Quit) is taken.
bool read_key(void* context, KeyInput* key) {
    Terminal& t = of(context);
    pump(t);
    while (!t.keys.empty()) {
        *key = t.keys.front();
        t.keys.pop_front();
        if (!t.too_small_shown || (key->character == 17 && key->modifier == MOD_CTRL)) return true;
    }
    return false;
}

bool take_unmappable(void* context) {
    Terminal& t = of(context);
    pump(t);
    const bool u = t.unmappable;
    t.unmappable = false;
    return u;
}

int read_mouse(void* context, bool report_release, int* x, int* y) {
    Terminal& t = of(context);
    if (!t.mouse_on) return MOUSE_NONE;
    pump(t);
    const int kind = mouse_tracker_poll(&t.tracker, report_release, now(), x, y);
    return t.too_small_shown ? MOUSE_NONE : kind;
}

bool mouse_available(void* context) {
    return of(context).mouse_on;
}

// A negative time means no limit: -1 and 55 give 55, and two negatives stay negative.
int earliest(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

void wait_input(void* context, int timeout_ms) {
    Terminal& t = of(context);
    if (!t.active || t.left_terminal) {
        if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
        return;
    }
    pump(t);
    if (!t.keys.empty() || t.unmappable || t.resized) return;
    const uint64_t ms = now();
    int wait = earliest(timeout_ms, key_decoder_wait_ms(&t.decoder, ms));
    if (t.mouse_on) wait = earliest(wait, mouse_tracker_wait_ms(&t.tracker, ms));
    pollfd p[2] = {{t.input_closed ? -1 : t.in_fd, POLLIN, 0}, {t.wake_pipe[0], POLLIN, 0}};
    poll(p, 2, wait);
    if (p[1].revents & POLLIN) {
        char buf[64];
        while (read(t.wake_pipe[0], buf, sizeof buf) > 0) {
        }
    }
}

void leave(void* context) {
    Terminal& t = of(context);
    if (!t.active || t.left_terminal) return;
    disable_modes(t);
    endwin();
    t.terminal_taken = 0;
    t.left_terminal = true;
}

void resume(void* context) {
    Terminal& t = of(context);
    if (!t.active || !t.left_terminal) return;
    t.left_terminal = false;
    t.terminal_taken = 1;
    reset_prog_mode();
    enable_modes(t);
    clearok(curscr, TRUE);
    curs_set(t.visibility);
    t.shown_valid = false;
    t.resized = 1; // the size may have changed meanwhile
}

bool take_resize(void* context) {
    Terminal& t = of(context);
    if (!t.active || t.left_terminal || !t.resized) return false;
    t.resized = 0;
    winsize ws{};
    if (ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    t.shown_valid = false;
    t.too_small_shown = false;
    return true;
}

void set_too_small_text(void* context, const char* text) {
    if (text && *text) of(context).too_small_text = text;
}

} // namespace

const DisplayBackend terminal_backend = {
    .name = "terminal",
    .context = &the_terminal,
    .start = start,
    .stop = stop,
    .has_colour = has_colour,
    .set_monochrome = set_monochrome,
    .flush = flush,
    .place_cursor = place_cursor,
    .cursor_visibility = cursor_visibility,
    .bell = bell,
    .read_key = read_key,
    .take_unmappable = take_unmappable,
    .read_mouse = read_mouse,
    .mouse_available = mouse_available,
    .wait_input = wait_input,
    .leave = leave,
    .resume = resume,
    .take_resize = take_resize,
    .set_too_small_text = set_too_small_text,
};

void terminal_backend_configure(const TerminalOptions& o) {
    the_terminal.options = o;
}
