// The resource compiler: data/forms.txt to the form resource file wyndrell.res.
#pragma once

#include <string>
#include <vector>

#include "core/resource.h"
#include "source_text.h"

struct FormSource {
    uint16_t position; // byte position of the form's entry offset
    FormResource form;
    int line;
};

// Parses the form source: "form" lines open a form, "field" lines add its
// fields, "end" closes it; every value is given as key=value. Refuses
// unknown or repeated keys, missing ones, values out of range, texts over
// 255 bytes, positions that are not a multiple of 4 below 32768 or are used
// twice, and forms left open. Gives true when there was no error.
bool parse_forms(const std::string& source, std::vector<FormSource>* forms,
                 std::vector<SourceError>* errors);
// The resource file's bytes: a directory of 32-bit form offsets (each at its
// form's position, 0 elsewhere), then each form's entry.
std::string build_resources(const std::vector<FormSource>& forms);
