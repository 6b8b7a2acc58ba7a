// The inference options dialog (Edit: Options...) and the page set-up.
#pragma once

#include "ui/form_values.h"

constexpr uint16_t OPTIONS_FORM = 36;
constexpr uint16_t PAGE_SETUP_FORM = 20;

void options_to_form(FormValues* values);
void options_from_form(const FormValues& values);
// The Options command: true when the user saved.
int options_command();
// The page set-up form: its settings count from the next print.
void page_setup_command();
