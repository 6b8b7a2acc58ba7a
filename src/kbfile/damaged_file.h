// A knowledge base loaded from a damaged file holds less than the file, or
// holds it repaired: the first save over that file says so, asks, and keeps
// the file as it was beside it (NAME~), so that nothing the loader could
// not read is lost by saving.
#pragma once

#include <string>

// The file just loaded, when its load left something out or repaired it.
void damaged_file_remember(const std::string& path);
// True when the path names the file of a damaged load of the open knowledge
// base and no save has replaced it since.
bool damaged_file_is(const std::string& path);
// The name of the copy kept of the file: the name with "~" added.
std::string damaged_file_backup_name(const std::string& path);
// Copies the file to its backup name, replacing an older copy only when the
// whole file was copied; false (the reason in errno) when it failed.
bool damaged_file_keep(const std::string& path);
