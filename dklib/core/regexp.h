// Regular expressions compiled to a small private program and executed by a
// backtracking matcher (the classic public-domain regexp design), with 16
// sub-match slots. Errors are reported as "REGEXP ERROR: <message>" through
// the error hook (standard output unless someone else owns the screen); the
// failing call returns none or 0.
//
// Syntax: | alternation; * + ? after an atom; . any character; ^ and $ start
// and end of the text; [set] with a leading ^ for negation and ranges a-z
// (] or - first, and - last, are literal); ( ) groups that fill slots 1-15;
// a backslash makes the next character literal. Matching is case-sensitive.
#pragma once

constexpr int REGEX_SLOTS = 16;

struct Regexp {
    // After a match: slot 0 is the whole match, slots 1-15 the groups in the
    // order of their opening parentheses; null for a group that took no part.
    const char *startp[REGEX_SLOTS];
    const char *endp[REGEX_SLOTS];

    // Hints worked out at compile time so that most start positions are
    // rejected without running the program.
    int anchored;               // the expression starts with ^
    int start_char;             // the only possible first character, or -1
    int has_first_set;          // first_set lists every possible first character
    unsigned char first_set[32];
    int must_offset;            // a literal every match contains (program offset)
    int must_len;               // its length, 0 for none
    int must_starts;            // every match begins with that literal

    int size;                   // bytes of program
    unsigned char *program;     // stored right after this record
};

// A compiled program in one block of memory that the caller releases with
// free(), or null after the error has been reported.
Regexp *regex_compile(const char *pattern);

// 1 when the expression matches somewhere in text, else 0. Fills the slots.
int regex_exec(Regexp *prog, const char *text);

// Copies the text of a slot into out (sized by the caller); an absent slot,
// or one outside 0-15, gives the empty text. Returns out.
char *regex_group_text(const Regexp *prog, int slot, char *out);

// Compile, execute and free: 1 on a match, 0 on no match or a bad pattern.
int regex_test(const char *pattern, const char *text);

// Compile, execute and free: the offset of the match's first character in
// text, -1 on no match or a bad pattern.
int regex_find(const char *pattern, const char *text);

// Backtracking takes time exponential in the text for some patterns (nested
// repetitions, runs of optional anchors); one regex_exec that takes more
// matcher steps than its budget gives up and answers "no match", so a typed
// pattern never hangs the program.
constexpr long REGEX_STEP_BUDGET = 20000000;
// Sets the budget of later searches (REGEX_STEP_BUDGET until then) and
// returns the one it replaces. Tools running under a slow instrumented build
// lower it to keep the same give-up point within their time limits.
long regex_set_step_budget(long steps);

// Receives the whole error text, "REGEXP ERROR: <message>", without a line
// end. The default writes it and a line end on standard output; a console
// that owns the terminal installs its own while it is open.
using RegexErrorHook = void (*)(const char *text);
// Null restores the default.
void regex_set_error_hook(RegexErrorHook hook);
RegexErrorHook regex_error_hook();
