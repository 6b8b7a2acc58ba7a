// The about box: not modal; the first event that reaches it closes it.
#pragma once

void show_about_box();
