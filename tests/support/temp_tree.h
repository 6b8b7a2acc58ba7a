// A temporary directory for one test, removed with everything in it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A temporary directory that lives until the test program ends, then is
// removed with everything in it. `name` goes into the directory's name.
inline std::string test_temp_dir(const char* name) {
    static std::vector<std::string> made;
    static const bool registered = [] {
        std::atexit([] {
            std::error_code ec;
            for (const std::string& d : made)
                std::filesystem::remove_all(d, ec);
        });
        return true;
    }();
    (void)registered;
    std::string pattern = std::string("/tmp/wyndrell-") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return "/tmp/";
    made.push_back(pattern);
    return pattern + "/";
}

struct TempTree {
    std::string root; // with a final '/'

    TempTree() {
        char name[] = "/tmp/wyndrell-test-XXXXXX";
        if (mkdtemp(name)) root = std::string(name) + "/";
    }
    ~TempTree() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Makes the directory (and its parents) below the root; gives its path with '/'.
    std::string dir(const std::string& relative) const {
        std::filesystem::create_directories(root + relative);
        return root + relative + (relative.empty() || relative.back() == '/' ? "" : "/");
    }
    // Writes a file below the root, making its directories; gives its path.
    std::string file(const std::string& relative, const std::string& contents = "") const {
        const std::string path = root + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(contents.data(), 1, contents.size(), f);
            std::fclose(f);
        }
        return path;
    }
};

inline std::string read_file_text(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}
