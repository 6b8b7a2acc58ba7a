// The settings of the server, each with a safe default and its option.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ServedBase {
    std::string name; // its file name, as the API and the page name it
    std::string path; // where it was found
};

struct ServeSettings {
    std::string address = "127.0.0.1";
    int port = 8080;
    std::vector<ServedBase> bases;
    size_t max_sessions = 64;        // sessions at once
    size_t max_body = 64 * 1024;     // bytes of a request's body
    size_t max_answers = 1000;       // answers of one session
    size_t max_answer_length = 4096; // bytes of one answer's value
    int idle_seconds = 15 * 60;      // a session unused this long ends
    int reply_seconds = 30;          // the longest a session may take to reply
    bool allow_guests = false;       // sessions may run guest programs
    std::string program;             // this program, which each session runs
};

// Reads the options and the knowledge bases named; false (after saying why
// on standard error) when one is not right.
bool serve_settings_read(const std::vector<std::string>& arguments, ServeSettings* settings,
                         int* status);
// The help of the server's options.
std::string serve_help();
