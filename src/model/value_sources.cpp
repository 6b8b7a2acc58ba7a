#include "model/value_sources.h"

#include <utility>

namespace {

const ValueWatcher* watcher = nullptr;
ValueSource current;

} // namespace

const ValueWatcher* value_watcher_set(const ValueWatcher* w) {
    const ValueWatcher* previous = watcher;
    watcher = w;
    return previous;
}

const ValueWatcher* value_watcher() {
    return watcher;
}

ValueSource value_source_set(ValueSource source) {
    return std::exchange(current, source);
}

const ValueSource& value_source() {
    return current;
}

// Naming a source costs nothing while nobody watches.
ValueSourceScope::ValueSourceScope(ValueSource source) : active(watcher != nullptr) {
    if (active) saved = value_source_set(source);
}

ValueSourceScope::~ValueSourceScope() {
    if (active) value_source_set(saved);
}
