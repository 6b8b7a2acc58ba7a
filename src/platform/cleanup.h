// Work that must happen however the program ends: removing the scratch
// directory, giving the terminal back.
#pragma once

// Registers fn to run at the end of the process, at the fatal exits, on
// SIGTERM, SIGHUP and SIGINT (unless those are left to the caller) and on
// the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT). Functions
// run once, newest first. A function must be safe to call from a signal
// handler when `signal_safe` is set; others are skipped there. They run in
// the process that registered them only, never in a child forked from it.
bool cleanup_register(void (*fn)(), bool signal_safe);
// Runs every registered function once (later calls do nothing).
void cleanup_run();
// Installs the handlers, which also flush standard output before the
// process ends (the fatal signals end it with the signal, as they would
// have, after the functions ran), and ignores SIGPIPE and SIGXFSZ (a write then fails). With
// `handle_interrupt` clear, SIGINT is left alone (the non-interactive mode
// treats it as Esc).
void cleanup_install_signals(bool handle_interrupt);
