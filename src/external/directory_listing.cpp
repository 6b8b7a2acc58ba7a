/*
 * Builds the rows of a file list from a raw directory read. Entries are split into matching files
 * and directories, each group is sorted by itself, and the directories are then moved in behind
 * the files.
 */
#include "external/directory_listing.h"

#include <algorithm>
#include <cstring>

#include "external/file_kinds.h"
#include "model/names.h"

namespace {

// sorts_before folds the case, so names that differ only in case need the
// bytes to keep the order the same in every run.
bool listed_before(const FileEntry& a, const FileEntry& b) {
    if (sorts_before(b.name.c_str(), a.name.c_str())) return true;
    if (sorts_before(a.name.c_str(), b.name.c_str())) return false;
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

} // namespace

DirectoryStatus list_directory(const std::string& directory, int kind,
                               std::vector<FileEntry>* out) {
    if (!out) return DIRECTORY_FAILED;
    out->clear();
    std::vector<DirectoryEntry> entries;
    const DirectoryStatus status = read_directory(directory, &entries);
    if (status != DIRECTORY_READ) return status;
    std::vector<FileEntry> directories;
    for (DirectoryEntry& e : entries) {
        // This also drops any "." and ".." that the read delivers, so the ".." added below is the
        // single one in the list.
        if (e.name[0] == '.') continue;
        if (e.type == ENTRY_FILE && kind_matches(e.name, kind))
            out->push_back({std::move(e.name), false});
        else if (e.type == ENTRY_DIRECTORY)
            directories.push_back({std::move(e.name), true});
    }
    std::sort(out->begin(), out->end(), listed_before);
    std::sort(directories.begin(), directories.end(), listed_before);
    out->reserve(out->size() + directories.size() + 1);
    // Added after the sorting, so that ".." stays ahead of the other directories whatever their
    // names are.
    if (directory != "/") out->push_back({"..", true});
    std::move(directories.begin(), directories.end(), std::back_inserter(*out));
    return DIRECTORY_READ;
}
