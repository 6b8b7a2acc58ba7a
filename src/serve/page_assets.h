// The page's files, carried in the program (made by the build from
// src/serve/page/).
#pragma once

#include <cstddef>

struct PageAsset {
    const char* path; // "/app.js"; "/" is the page itself
    const char* type; // its Content-Type
    const char* body;
};

extern const PageAsset PAGE_ASSETS[];
extern const size_t PAGE_ASSET_COUNT;
