// `wyndrell serve KB... [--listen ADDRESS:PORT]`: consultations in a web
// browser. Each knowledge base named is offered by its file name; each
// consultation (a session) runs in a process of its own that speaks the
// JSON dialogue of the non-interactive mode, so that sessions cannot see or
// break each other. The server adds the HTTP API, the page for people, the
// session ids and the limits.
#pragma once

#include <string>
#include <vector>

// True when the arguments ask for the server (their first is "serve").
bool serve_requested(const std::vector<std::string>& arguments);
// Prints the server's help when the arguments ask for it; true when it did.
bool serve_print_information(const std::vector<std::string>& arguments);
// Runs the server until SIGTERM or SIGINT; gives the exit status (0 when it
// was stopped so, 2 for a usage error, 3 when a knowledge base cannot be
// read, 4 when the address cannot be listened on).
int serve_main(const std::vector<std::string>& arguments);
