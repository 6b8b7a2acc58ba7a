// The kinds of entity the editors edit.
#pragma once

#include <string>

#include "editors/editor.h"
#include "model/records.h"

extern const EditorKind RULE_EDITOR;
extern const EditorKind OBJECT_EDITOR;
extern const EditorKind ATTRIBUTE_EDITOR;
extern const EditorKind WORD_EDITOR;
extern const EditorKind GOAL_EDITOR;

// The object kind's edit loop: F4 and the choose action on an attribute row
// store the object at once.
EditEnd object_edit_loop(Editor* editor, void* entity);
