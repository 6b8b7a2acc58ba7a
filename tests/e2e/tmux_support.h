// Running a program in a real terminal (tmux, on a private server) and
// reading back what it shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tmux_support {

inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Bytes as send-keys -H takes them.
inline std::string hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, "%02x ", c);
        out += b;
    }
    return out;
}

struct Cell {
    std::string ch; // UTF-8
    int fg = -1, bg = -1;
    bool reverse = false;
};
using Grid = std::vector<std::vector<Cell>>;

// capture-pane -e output: text with SGR sequences, one line per row.
inline Grid parse(const std::string& text) {
    Grid grid;
    size_t i = 0;
    while (i <= text.size()) {
        std::vector<Cell> row;
        int fg = -1, bg = -1;
        bool reverse = false;
        while (i < text.size() && text[i] != '\n') {
            if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
                size_t j = i + 2;
                std::vector<int> params;
                int cur = 0;
                bool any = false;
                while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) {
                    if (text[j] == ';') {
                        params.push_back(any ? cur : 0);
                        cur = 0;
                        any = false;
                    } else {
                        cur = cur * 10 + (text[j] - '0');
                        any = true;
                    }
                    ++j;
                }
                params.push_back(any ? cur : 0);
                if (j < text.size() && text[j] == 'm') {
                    for (size_t k = 0; k < params.size(); ++k) {
                        const int p = params[k];
                        if (p == 0) {
                            fg = bg = -1;
                            reverse = false;
                        } else if (p == 7)
                            reverse = true;
                        else if (p == 27)
                            reverse = false;
                        else if (p >= 30 && p <= 37)
                            fg = p - 30;
                        else if (p >= 90 && p <= 97)
                            fg = p - 90 + 8;
                        else if (p == 39)
                            fg = -1;
                        else if (p >= 40 && p <= 47)
                            bg = p - 40;
                        else if (p >= 100 && p <= 107)
                            bg = p - 100 + 8;
                        else if (p == 49)
                            bg = -1;
                        else if ((p == 38 || p == 48) && k + 2 < params.size() &&
                                 params[k + 1] == 5) {
                            (p == 38 ? fg : bg) = params[k + 2];
                            k += 2;
                        }
                    }
                }
                i = j + 1;
                continue;
            }
            size_t len = 1;
            const unsigned char c = text[i];
            if (c >= 0xF0)
                len = 4;
            else if (c >= 0xE0)
                len = 3;
            else if (c >= 0xC0)
                len = 2;
            row.push_back({text.substr(i, len), fg, bg, reverse});
            i += len;
        }
        grid.push_back(row);
        ++i;
    }
    return grid;
}

// Row and column 1-based; a cell past a row's end (capture-pane leaves out
// trailing plain blanks) is a plain blank.
inline const Cell& cell(const Grid& g, int row, int col) {
    static const Cell blank{" "};
    if (row < 1 || size_t(row) > g.size() || col < 1 || size_t(col) > g[row - 1].size())
        return blank;
    return g[row - 1][col - 1];
}

class Tmux {
  public:
    // Each server has a socket and files of its own: a server just killed
    // may still be going away.
    Tmux()
        : id_(next_id()), socket_("wyndrell-e2e-" + id_),
          base_(std::string(WYNDRELL_BUILD_DIR) + "/tests/tmux_e2e_" + id_),
          config_(base_ + ".conf"), script_(base_ + ".sh") {}
    ~Tmux() {
        run(tmux() + " kill-server 2>/dev/null");
        unlink(config_.c_str());
        unlink(script_.c_str());
        unlink(file("pid").c_str());
        unlink(file("ran").c_str());
    }
    std::string tmux() const { return "tmux -L " + socket_ + " -f " + config_; }
    static std::string next_id() {
        static int made = 0;
        return std::to_string(getpid()) + "-" + std::to_string(made++);
    }
    // Runs the shell script in the session's only pane.
    std::string start_error;
    std::string config_lines; // more of the server's configuration
    bool start(const std::string& script) {
        std::ofstream(config_) << "set -g default-terminal tmux-256color\n" << config_lines;
        // The server goes away on its own should this test end without
        // killing it.
        std::ofstream(script_) << "(sleep 120; tmux -L " << socket_
                               << " kill-server) >/dev/null 2>&1 &\n"
                               << script;
        const std::string line =
            tmux() + " new-session -d -x 100 -y 30 -s e2e 'sh " + script_ + "' 2>&1";
        start_error = run(line);
        return start_error.empty();
    }
    ::testing::AssertionResult start_ok(const std::string& script) {
        if (start(script)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tmux: " << start_error;
    }
    std::string file(const char* name) const { return base_ + "." + name; }
    std::string capture(bool attributes) const {
        return run(tmux() + " capture-pane -p " + (attributes ? "-e " : "") + "-t e2e");
    }
    void resize(int cols, int rows) const {
        run(tmux() + " resize-window -t e2e -x " + std::to_string(cols) + " -y " +
            std::to_string(rows));
    }
    void keys(const std::string& args) const { run(tmux() + " send-keys -t e2e " + args); }
    std::string display(const std::string& format) const {
        return run(tmux() + " display-message -p -t e2e '" + format + "'");
    }
    // Waits up to ten seconds for the pane to show `text`.
    bool wait_for(const std::string& text) const {
        for (int i = 0; i < 200; ++i) {
            if (capture(false).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The pane with attributes, once it has stopped changing (a screen may
    // reach the terminal in several writes).
    std::string settled_capture() const {
        std::string last = capture(true);
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string now = capture(true);
            if (now == last) return now;
            last = now;
        }
        return last;
    }

  private:
    std::string id_, socket_, base_, config_, script_;
};

// Prints the terminal settings that must be back on, one a line, then DONE.
inline const std::string STTY =
    "stty -a | tr ' ;' '\\n\\n' | grep -x -e echo -e icanon -e icrnl\necho DONE\n";

} // namespace tmux_support
