// Shell-style file-name matching with the POSIX fnmatch rules: "*" any run
// of characters, "?" one character, "[...]" one character of a set (ranges
// a-z, classes such as [:digit:], "!" or "^" first for negation), and a
// backslash quoting the next character. A character is a UTF-8 character
// (a code point: a combining mark is one of its own); every byte outside
// UTF-8 counts as one character too.
#pragma once

constexpr int MN_PATHNAME = 1;     // wildcards and sets never match "/"
constexpr int MN_NOESCAPE = 2;     // a backslash is an ordinary character
constexpr int MN_PERIOD = 4;       // a leading "." only matches a literal "."
constexpr int MN_LEADING_DIR = 8;  // a match may be followed by "/" and anything
constexpr int MN_CASEFOLD = 16;    // ASCII letters match either case

constexpr int MN_NOMATCH = 1;

// 0 when name matches pattern, MN_NOMATCH otherwise. File masks are matched
// with MN_CASEFOLD alone.
int match_name(const char *pattern, const char *name, int flags);
