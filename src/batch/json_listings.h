// The listings and the status report as JSON events.
#pragma once

#include <string>
#include <vector>

// Writes the listing of that kind (goals, objects, rules, words) as one
// event; false for another kind.
bool json_listing(const std::string& kind);
// Writes the status report's event; `lines` are the report's text.
void json_status(const std::vector<std::string>& lines);
