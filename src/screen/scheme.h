// The two colour schemes: every attribute the program draws with.
#pragma once

#include <cstdint>

struct ColourScheme {
    uint8_t desktop_attr, menu_attr, hot_attr, select_attr, disabled_attr, select_disabled_attr,
        menu_frame_attr, about_attr, notice_attr, notice_frame_attr, warning_attr,
        warning_frame_attr, warning_key_attr, confirm_attr, confirm_frame_attr, confirm_key_attr,
        form_attr, form_frame_attr, key_disabled_attr, viewer_attr, viewer_frame_attr, picker_attr,
        picker_frame_attr, selection_attr, bright_attr, list_attr, list_select_attr, shadow_attr;
    // How fields of forms are shown.
    uint8_t text_field_attr, text_value_attr, choice_attr, choice_value_attr, choice_focus_attr,
        choice_focus_value_attr, label_attr;
    uint16_t normal_cursor, hidden_cursor;
    bool colour; // shadows are drawn only in colour
};

extern const ColourScheme COLOUR_SCHEME;
extern const ColourScheme MONO_SCHEME;
// The scheme in force, chosen by init_screen (colour until then).
extern ColourScheme scheme;
