// The table of a kind of record that the knowledge base keeps by number,
// built in one place: the slots that differ only in the record type (the
// current entity kept by number, an entity made when the form is a new
// one) come from the type, the kind names only its own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "editors/editor.h"
#include "model/kb.h"
#include "ui/form_values.h"

template <class T, RecordNumber KbState::*current> void set_current_number(void* entity) {
    kb.*current = entity ? static_cast<T*>(entity)->number : 0;
}

template <class T, RecordNumber KbState::*current, T* (*find)(RecordNumber)>
void* current_entity() {
    return find(kb.*current);
}

template <class T, T* (*make)()> bool made_when_new(const FormValues&, void** entity) {
    if (!*entity) *entity = make();
    return *entity != nullptr;
}

// The current record is kb.*current, found by `find`; with `make`, a new
// one is made by it unless the kind finds or makes its own.
template <class T, RecordNumber KbState::*current, T* (*find)(RecordNumber), auto make = nullptr>
constexpr EditorOps record_ops(EditorOps own) {
    own.set_current = set_current_number<T, current>;
    own.get_current = current_entity<T, current, find>;
    // Told by the type: a function's address is no constant to compare in
    // the sanitisers' builds.
    if constexpr (!std::is_null_pointer_v<decltype(make)>)
        if (!own.find_or_create) own.find_or_create = made_when_new<T, make>;
    return own;
}
