// The HTTP API and the page: routes of the server, each answering with JSON
// (or the page's own files), every error a JSON body with its status.
#pragma once

#include <httplib.h>

#include "serve/session_table.h"
#include "serve/settings.h"

// The statuses the server answers with.
enum HttpStatus : int {
    HTTP_OK = 200,
    HTTP_CREATED = 201,
    HTTP_NO_CONTENT = 204,
    HTTP_BAD_REQUEST = 400,
    HTTP_NOT_FOUND = 404,
    HTTP_CONFLICT = 409,
    HTTP_TOO_LARGE = 413,
    HTTP_TOO_MANY = 429,
    HTTP_UNAVAILABLE = 503,
};

struct ServeState {
    const ServeSettings* settings;
    SessionTable sessions;
};

void api_install(httplib::Server* server, ServeState* state);
void page_install(httplib::Server* server);
// The security headers every response carries.
void security_headers(httplib::Response* res);
// A JSON error body: {"error": {"status": N, "message": TEXT}}.
void error_reply(httplib::Response* res, int status, const std::string& message);
