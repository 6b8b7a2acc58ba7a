#include "model/value_sources.h"

#include <utility>

namespace {

// Who watches the values stored, and the source of those stored now.
struct Watching {
    const ValueWatcher* watcher = nullptr;
    ValueSource source;
};
Watching watching;

} // namespace

const ValueWatcher* value_watcher_set(const ValueWatcher* w) {
    const ValueWatcher* previous = watching.watcher;
    watching.watcher = w;
    return previous;
}

const ValueWatcher* value_watcher() {
    return watching.watcher;
}

ValueSource value_source_set(ValueSource source) {
    return std::exchange(watching.source, source);
}

const ValueSource& value_source() {
    return watching.source;
}

// Naming a source costs nothing while nobody watches.
ValueSourceScope::ValueSourceScope(ValueSource source) : active(watching.watcher != nullptr) {
    if (active) saved = value_source_set(source);
}

ValueSourceScope::~ValueSourceScope() {
    if (active) value_source_set(saved);
}
