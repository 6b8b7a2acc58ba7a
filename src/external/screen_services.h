// The screen's services record: the desk's part (ui/desk_start.h) and the
// parts above it, each a function that completes the tables and the record,
// so that a test can wire the desk with only the parts it needs.
#pragma once

#include <string>

#include "platform/services.h"
#include "ui/desk_start.h"

struct Attribute;
struct List;

// The "Why?" listing and an explanation written into a file for a viewer;
// false when there is nothing to show (a failed write is warned of).
bool screen_write_why(void* context, const List* in_progress, std::string* path);
bool screen_write_explanation(void* context, const Attribute* attribute, bool why_not,
                              std::string* path);
// The reports on the screen: their viewers, the "Why?" listing and the
// explanations, and the listing and status commands.
void report_services(ScreenTables* tables, Services* record);
// The file selector and the file-name prompt, and Ctrl-Z.
void external_services(ScreenTables* tables);
// Guest programs from the screen: their windows and the requests that draw
// or work with the menus, the shell, the tools and the pictures, the
// external functions, the staying guests ended with their knowledge base,
// and the check of what an opened knowledge base calls. Puts the screen's
// guest requests in the request table.
void guest_services(ScreenTables* tables, Services* record);

// The whole record of the interactive program: the desk, the reports, the
// editors, files and guest programs.
void screen_services(ScreenTables* tables, Services* record);
