// The requests a guest program makes: a table of rows (code, what each slot
// must hold, operation), to which each part of the program adds its own.
// This module's rows need no screen; the screen's part replaces the rows of
// the requests that draw or ask the user, and the non-interactive mode the
// row of the menu commands. A code without a row answers status 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/eval.h"
#include "engine/guest_frame.h"

// Codes 94 to 99 are the control requests, 100 to 156 the services; 160
// and 161 read and write a guest window's private memory, 162 and 163 list
// the rules.
constexpr uint16_t GUEST_CODE_FIRST = 94;
constexpr uint16_t GUEST_CODE_LAST = 163;
constexpr uint16_t REQUEST_READ_MEMORY = 160;
constexpr uint16_t REQUEST_WRITE_MEMORY = 161;

enum GuestStatus : uint16_t { GUEST_OK = 0, GUEST_FAILED = 1, GUEST_UNKNOWN = 2 };

// One request being served: the slots as sent, the reply being made.
struct GuestCall {
    const GuestRequest* request;
    GuestReply* reply;
    // A handle the shell never gave out, or took back: the run fails.
    bool bad_handle;
};

// An operation gives the status; it sets the result value and fills the
// reply's slots through the helpers below.
using GuestOperation = uint16_t (*)(GuestCall* call);

// What each slot must hold, one letter a slot from slot 0 (slots past the
// end are not looked at): T a text, D bytes, N a number, R a real, B a
// buffer, H a handle, O a number to give back, Q a real to give back; the
// lower-case letter allows the slot to be empty too; '.' anything, checked
// by the operation. A request whose slots do not fit fails (status 1)
// without running.
struct GuestRequestRow {
    uint16_t code;
    const char* slots;
    GuestOperation run;
};

// Puts a row in the table under its code (94 to 161); gives the row it
// replaces (code 0 when none).
GuestRequestRow guest_request_put(const GuestRequestRow& row);
const GuestRequestRow* guest_request_row(uint16_t code);
// The request's slots against a row's letters.
bool guest_slots_fit(const GuestRequest& request, const char* letters);
// Serves one request: the reply's status, result and filled slots.
void guest_serve(const GuestRequest& request, GuestReply* reply, bool* bad_handle);

// A new handle for a record or stream handed to guests: never 0, never
// given twice, so a handle taken back stays unknown.
uint32_t guest_new_handle();

// Helpers for operations.
bool call_has(const GuestCall* call, int slot); // not empty
const std::string& call_text(const GuestCall* call, int slot);
int32_t call_number(const GuestCall* call, int slot);
double call_real(const GuestCall* call, int slot);
uint32_t call_handle(const GuestCall* call, int slot);

// A buffer and the size the guest gives for it: the size must lie between 0
// and the buffer's capacity (false otherwise: the request fails). Without a
// buffer *size is 0.
bool call_buffer_size(const GuestCall* call, int buffer_slot, int size_slot, uint32_t* size);
// Checks the buffer's size and empties it, as every service that fills a
// buffer does first; false (the request fails) for a size that does not fit.
bool call_empty_buffer(GuestCall* call, int buffer_slot, int size_slot);
// Fills the buffer with at most size - 1 characters of text, terminated; a
// size of 0 writes nothing. Without the size slot the capacity counts.
void call_put_text(GuestCall* call, int buffer_slot, int size_slot, const std::string& text);
// Fills the buffer with the bytes (at most its capacity).
void call_put_bytes(GuestCall* call, int buffer_slot, const std::string& bytes);
void call_put_number(GuestCall* call, int slot, int32_t number);
void call_put_real(GuestCall* call, int slot, double real);

// The rows one file of requests brings.
struct GuestRequestTable {
    const GuestRequestRow* rows;
    size_t count;
};
// Puts every row of a table in.
void guest_requests_put(const GuestRequestTable& table);

// Puts the rows of this module in (those of the screen's requests fail):
// what the non-interactive mode uses, and what the screen builds on.
void guest_channel_requests();
// The runner of external functions: the guest program of the function's
// name.
extern const ExternalFunction GUEST_EXTERNAL_FUNCTION;
