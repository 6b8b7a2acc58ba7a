/*
 * Keeps sessions in a map by id and ends them outside the table's lock. A session is first taken
 * out of the map under that lock, and only then does end_session take the session's own lock,
 * which may mean waiting for a request; waiting with the table locked would hold up other lookups
 * and adds. Shared pointers keep a removed session alive until its last holder lets go.
 */
#include "serve/session_table.h"

#include <vector>

namespace {

// Ends a session once no request holds it: a request in progress keeps
// its own reference and finishes first.
void end_session(const std::shared_ptr<Session>& s) {
    std::lock_guard<std::mutex> hold(s->lock);
    session_stop(s.get());
    s->finished = true;
}

} // namespace

bool table_add(SessionTable* t, size_t limit, const std::shared_ptr<Session>& s) {
    std::lock_guard<std::mutex> hold(t->lock);
    if (t->sessions.size() >= limit) return false;
    // An id already in the map makes emplace insert nothing, so a new one is drawn, up to four
    // times. The limit was checked under the same lock, so two adds cannot both take the last
    // place.
    for (int tries = 0; tries < 4; ++tries) {
        if (!session_new_id(&s->id)) return false;
        if (t->sessions.emplace(s->id, s).second) return true;
    }
    return false;
}

std::shared_ptr<Session> table_find(SessionTable* t, const std::string& id) {
    std::lock_guard<std::mutex> hold(t->lock);
    const auto it = t->sessions.find(id);
    return it == t->sessions.end() ? nullptr : it->second;
}

bool table_end(SessionTable* t, const std::string& id) {
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        const auto it = t->sessions.find(id);
        if (it == t->sessions.end()) return false;
        s = it->second;
        t->sessions.erase(it);
    }
    end_session(s);
    return true;
}

size_t table_sweep(SessionTable* t, int idle_seconds) {
    const auto now = SessionClock::now();
    std::vector<std::shared_ptr<Session>> idle;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        for (auto it = t->sessions.begin(); it != t->sessions.end();) {
            // A session busy with a request is not idle, whatever its time.
            std::unique_lock<std::mutex> busy(it->second->lock, std::try_to_lock);
            if (busy.owns_lock() && now - it->second->used > std::chrono::seconds(idle_seconds)) {
                // This reference must be taken before the erase: busy still holds the mutex inside
                // the session and unlocks it at the end of this pass.
                idle.push_back(it->second);
                it = t->sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& s : idle)
        end_session(s);
    return idle.size();
}

void table_end_all(SessionTable* t) {
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        for (auto& [id, s] : t->sessions)
            all.push_back(s);
        t->sessions.clear();
    }
    for (const auto& s : all)
        end_session(s);
}

size_t table_size(SessionTable* t) {
    std::lock_guard<std::mutex> hold(t->lock);
    return t->sessions.size();
}
