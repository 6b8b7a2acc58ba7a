// Slots of the kinds' tables that differ only in the record type: the
// current entity kept by number in the knowledge base, and an entity made
// when the form is a new one.
#pragma once

#include <cstdint>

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
