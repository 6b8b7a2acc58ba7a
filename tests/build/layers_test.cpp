// The modules keep their layers: each includes and links only the modules
// below it, the non-interactive mode and the reports it shares nothing of
// the screen, and only the terminal backend knows ncurses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> ORDER = {"platform", "core",     "model",  "expr", "kbfile",
                                        "engine",   "checks",   "screen", "ui",   "reports",
                                        "editors",  "external", "batch"};
const std::vector<std::string> SCREEN_MODULES = {"screen", "ui"};

int rank(const std::string& module) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), module);
    return at == ORDER.end() ? -1 : int(at - ORDER.begin());
}

bool shares_with_batch(const std::string& module) {
    return module == "batch" || module == "reports" || module == "checks";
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
