// The modules keep their layers: each includes and links only the modules
// below it, the non-interactive mode and the reports it shares nothing of
// the screen, and only the terminal backend knows ncurses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "mutable_globals.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> ORDER = {"platform", "core",     "model",  "expr", "kbfile",
                                        "engine",   "checks",   "screen", "ui",   "reports",
                                        "editors",  "external", "batch",  "serve"};
const std::vector<std::string> SCREEN_MODULES = {"screen", "ui"};

int rank(const std::string& module) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), module);
    return at == ORDER.end() ? -1 : int(at - ORDER.begin());
}

bool shares_with_batch(const std::string& module) {
    return module == "batch" || module == "reports" || module == "checks" || module == "serve";
}

std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(Layers, EveryIncludeReachesOnlyALowerModule) {
    const fs::path src = fs::path(WYNDRELL_SOURCE_DIR) / "src";
    const std::regex local(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]+")");
    const std::regex curses(R"(^\s*#\s*include\s*<n?curses)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path p = entry.path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        const std::string module = p.parent_path().filename();
        if (p.parent_path() == src) continue; // main.cpp joins them all
        ASSERT_GE(rank(module), 0) << p << " lies in no module";
        ++files;
        for (const std::string& line : lines_of(p)) {
            std::smatch m;
            if (std::regex_search(line, m, local)) {
                const std::string used = m[1];
                EXPECT_GE(rank(used), 0) << p << ": " << line;
                EXPECT_LE(rank(used), rank(module)) << p << " reaches up: " << line;
                if (shares_with_batch(module)) {
                    EXPECT_EQ(std::count(SCREEN_MODULES.begin(), SCREEN_MODULES.end(), used), 0)
                        << p << " is shared with the non-interactive mode: " << line;
                }
                if (line.find("platform/terminal_backend.h") != std::string::npos) {
                    EXPECT_EQ(module, "platform") << p << ": only the program chooses the terminal";
                }
            }
            if (std::regex_search(line, curses)) {
                EXPECT_EQ(p.filename(), "terminal_backend.cpp") << p << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 100);
}

TEST(Layers, EveryLibraryLinksOnlyLowerModules) {
    const fs::path src = fs::path(WYNDRELL_SOURCE_DIR) / "src";
    const std::regex library(R"(wyndrell_([a-z_]+))");
    for (const std::string& module : ORDER) {
        const fs::path cmake = src / module / "CMakeLists.txt";
        if (!fs::exists(cmake)) continue;
        std::string all;
        for (const std::string& line : lines_of(cmake))
            all += line + "\n";
        // No silent guards: a module that is missing must fail the build.
        EXPECT_EQ(all.find("if(TARGET"), std::string::npos) << cmake;
        const size_t links = all.find("target_link_libraries");
        if (links == std::string::npos) continue;
        const std::string rest = all.substr(links);
        for (std::sregex_iterator it(rest.begin(), rest.end(), library), end; it != end; ++it) {
            std::string used = (*it)[1];
            if (used == "terminal") used = "platform";
            if (used == module) continue;
            EXPECT_GE(rank(used), 0) << cmake << " links " << used;
            EXPECT_LT(rank(used), rank(module)) << cmake << " links " << used;
            if (shares_with_batch(module)) {
                EXPECT_EQ(std::count(SCREEN_MODULES.begin(), SCREEN_MODULES.end(), used), 0)
                    << cmake << " links " << used;
            }
        }
    }
}

namespace {

// Every variable a module may change at namespace scope, or as a static
// local, with why it stays: state that belongs to a caller travels in the
// services record or a context instead.
struct AllowedGlobal {
    const char* file;
    const char* name;
    const char* reason;
};

const AllowedGlobal ALLOWED_GLOBALS[] = {
    {"", "", ""},
};

std::string text_of(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Layers, NoModuleGainsAMutableGlobalOutsideTheList) {
    const fs::path src = fs::path(WYNDRELL_SOURCE_DIR) / "src";
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path p = entry.path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        const std::string file = fs::relative(p, src.parent_path()).string();
        for (const MutableGlobal& g : find_mutable_globals(text_of(p))) {
            seen.push_back({file, g.name});
            const bool allowed = std::any_of(
                std::begin(ALLOWED_GLOBALS), std::end(ALLOWED_GLOBALS),
                [&](const AllowedGlobal& a) { return file == a.file && g.name == a.name; });
            EXPECT_TRUE(allowed)
                << file << ":" << g.line << ": " << g.name
                << " is a new mutable global: pass it, or put it in its module's state";
        }
    }
    for (const AllowedGlobal& a : ALLOWED_GLOBALS) {
        const bool present = std::count(seen.begin(), seen.end(),
                                        std::make_pair(std::string(a.file), std::string(a.name)));
        EXPECT_TRUE(present) << a.file << ": " << a.name << " is gone: take it off the list";
    }
}

// The scanner must see through the shapes the code takes.
TEST(Layers, TheGlobalsScannerTellsChangeableFromConstant) {
    const char* source = R"(#include <x>
namespace {
int plain = 0, second;
const int fixed = 1;
constexpr int known = 2;
const char* moving_text = "a";
const char* const fixed_text = "b";
std::vector<const char*> names;
const std::vector<int> table = {1, 2};
void (*steps[4])();
struct sigaction saved;
struct Record { int inside; } ;
enum Kind { A, B };
using Alias = int;
int function(int x = 3);
int defined(int y) { static int calls = 0; static const int limit = 9; return y; }
std::map<int, int> pairs;
auto lambda = [](int z) { return z; };
} // namespace
extern int elsewhere;
int Record::counter = 0;
)";
    std::vector<std::string> names;
    for (const MutableGlobal& g : find_mutable_globals(source))
        names.push_back(g.name + (g.local ? "(local)" : ""));
    const std::vector<std::string> expected = {"plain",  "second",         "moving_text",  "names",
                                               "steps",  "saved",          "calls(local)", "pairs",
                                               "lambda", "Record::counter"};
    EXPECT_EQ(names, expected);
}
