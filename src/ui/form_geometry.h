// Where a form lies: always the same 76 x 21 window.
#pragma once

constexpr int FORM_LEFT = 2, FORM_TOP = 3, FORM_WIDTH = 76, FORM_HEIGHT = 21;
// The rows fields are shown in, and the columns they may use.
constexpr int FORM_FIRST_ROW = 4, FORM_LAST_ROW = 20;
constexpr int FORM_AREA_WIDTH = 72; // columns 3 to 74
constexpr int FORM_SCROLL_COL = 76;
constexpr int FORM_TRACK_FIRST = 5, FORM_TRACK_LAST = 19;
constexpr int FORM_KEY_ROW = 22;
