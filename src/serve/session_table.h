// The sessions of the server, by id, within the limit of sessions at once;
// idle ones are ended by a sweep.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "serve/session.h"

struct SessionTable {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions;
};

// Adds the session under a new id; false when the table is full (the
// limit) or no id could be had.
bool table_add(SessionTable* t, size_t limit, const std::shared_ptr<Session>& s);
// The session of that id, or null.
std::shared_ptr<Session> table_find(SessionTable* t, const std::string& id);
// Takes the session out and ends its process; false when there was none.
bool table_end(SessionTable* t, const std::string& id);
// Ends the sessions unused for longer than the idle time; gives how many.
size_t table_sweep(SessionTable* t, int idle_seconds);
// Ends every session (the server stops).
void table_end_all(SessionTable* t);
size_t table_size(SessionTable* t);
