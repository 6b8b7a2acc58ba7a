// Options as text: what the command line, the options form and listings
// show and accept ("yes", "rule", "highest", "0.0100").
#pragma once

#include <cstdint>
#include <string>

// Reads a value for the option named by its name or its tag in decimal.
// Yes/no options take YesNo words (and 0/1), 606 a ForwardOrder word (or
// 0/1, or the word after "by" as the status report writes it), 610 a
// number, the combining options a method name other than "inherited" (or
// its code). False (nothing changed) for an unknown option or a value it
// does not take.
bool option_set_from_text(const std::string& option, const std::string& value);
// The option's value as the options form shows it; "" for an unknown tag.
std::string option_value_text(uint16_t tag);
