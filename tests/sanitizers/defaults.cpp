// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of the sanitizer build, so that a test runs with the same settings however it is
// started: by ctest with or without a preset, by a script, or by hand. A test sets none of its own.

extern "C" {

// Read by the sanitizer runtimes before main. NOLINTBEGIN(readability-identifier-naming)
const char* __asan_default_options() { return "detect_leaks=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// Leaks inside system libraries the game does not own. A pattern matches any frame of a recorded stack, and
// a leak of ours is recorded from our own frames up to Qt's widget dispatch, so it still fails (a scratch
// leak in the window's key handling fails the window and keyboard tests). The D-Bus library keeps what its
// failed connection allocated on a machine without a session bus, as a fresh one is. With a screen reader
// listening, Qt's accessibility bridge copies each key event in an application event filter of its own and
// keeps the copies it never had an answer for: allocated inside libQt6Gui, called by Qt's event dispatch
// (ASAN_OPTIONS=fast_unwind_on_malloc=0 shows the whole stack).
const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libQt6Gui.so\n";
}
// NOLINTEND(readability-identifier-naming)
}
