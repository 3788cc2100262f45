// The assertion convention: an internal consistency check that fails names
// the source unit, the line and the violated expression, then aborts.
#pragma once

// Prints "Assertion failed at <unit> line <line>: <text>" on standard error,
// raises SIGABRT and, should the signal return, exits with status 1.
// Called once before the message is printed (the console restores the
// terminal there).
void dk_set_assert_hook(void (*hook)());

[[noreturn]] void dk_assert_fail(const char *file, int line, const char *text);

// DK_ASSERT(e): the expression text is the source text of e.
#define DK_ASSERT(e) ((e) ? (void)0 : dk_assert_fail(__FILE__, __LINE__, #e))

// DK_ASSERT_TEXT(e, text): for the checks whose quoted text is not the C++
// expression itself (an allocation named "s", a guard written for readers).
#define DK_ASSERT_TEXT(e, text) ((e) ? (void)0 : dk_assert_fail(__FILE__, __LINE__, text))
