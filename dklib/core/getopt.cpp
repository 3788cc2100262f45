#include "getopt.h"

#include "textcells.h"

#include <cstdio>
#include <cstring>

int scan_index = 1;
int scan_errors = 1;
const char *scan_arg = nullptr;
int scan_letter = 0;

namespace {

// Position of the next letter inside argv[scan_index]; 1 when the scan is
// not inside a group of letters.
int letter_pos = 1;

// The letter may be any byte the user typed, an escape among them.
void complain(const char *program, const char *text, char letter)
{
    if (!scan_errors)
        return;
    const char word[2] = {letter, '\0'};
    std::fprintf(stderr, "%s: %s -- %s\n", text_quoted_for_terminal(program).c_str(), text,
                 text_quoted_for_terminal(word).c_str());
}

// Past the letter just read: on to the next word when it was the last one.
void step_letter(char *const argv[])
{
    if (argv[scan_index][++letter_pos] == '\0') {
        scan_index++;
        letter_pos = 1;
    }
}

} // namespace

void scan_options_reset()
{
    scan_index = 1;
    scan_errors = 1;
    scan_arg = nullptr;
    scan_letter = 0;
    letter_pos = 1;
}

int scan_options(int argc, char *const argv[], const char *letters)
{
    if (letter_pos == 1) {
        if (scan_index >= argc || argv[scan_index] == nullptr)
            return -1;
        const char *word = argv[scan_index];
        if (word[0] != '-') {
            scan_arg = word;
            scan_index++;
            return '+';
        }
        if (word[1] == '\0')
            return -1;
        if (std::strcmp(word, "--") == 0) {
            scan_index++;
            return -1;
        }
    }

    const char *program = argv[0] ? argv[0] : "";
    char letter = argv[scan_index][letter_pos];
    scan_letter = static_cast<unsigned char>(letter);
    const char *entry = letter == ':' || letter == '?' ? nullptr : std::strchr(letters, letter);
    scan_arg = nullptr;
    if (entry == nullptr) {
        complain(program, "illegal option", letter);
        step_letter(argv);
        return '?';
    }
    if (entry[1] != ':') {
        step_letter(argv);
        return letter;
    }

    const char *rest = argv[scan_index] + letter_pos + 1;
    letter_pos = 1;
    scan_index++;
    if (*rest != '\0') {
        scan_arg = rest;
        return letter;
    }
    if (scan_index >= argc || argv[scan_index] == nullptr) {
        complain(program, "option requires an argument", letter);
        return letters[0] == ':' ? ':' : '?';
    }
    scan_arg = argv[scan_index++];
    return letter;
}
