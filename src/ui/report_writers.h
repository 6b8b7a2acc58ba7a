// The reports the screen shows but does not write: the "Why?" listing and
// the explanations, which the non-interactive mode shares. The services
// record gives them; a writer left null makes its item unavailable.
#pragma once

#include <string>

#include "model/records.h"
#include "platform/services.h"

struct ReportWriters {
    // Writes the "Why?" listing and gives its file's full path.
    bool (*why)(void* context, const List* in_progress, std::string* path) = nullptr;
    // Writes the explanation and gives its file's full path.
    bool (*explain)(void* context, const Attribute* attribute, bool why_not,
                    std::string* path) = nullptr;
};

inline const ReportWriters* report_writers() {
    return services_need(services().report_writers, "report_writers");
}
