// The text model under the editor: reading a file into lines, writing the
// lines back, the trimming rule both share, and the display form of a line
// (tabs expanded, the columns a cursor may rest on). Nothing here draws.
#pragma once

#include <string>
#include <vector>

class String;
class StringArray;

// Files larger than this, or with more lines, are refused by the editor:
// every line is held as a String of its own.
constexpr long PEK_MAX_BYTES = 16L * 1024 * 1024;
constexpr int PEK_MAX_LINES = 250000;

enum class PekLoad {
    ok,        // the lines are in
    missing,   // no such file: editing starts on a new one
    failed,    // cannot be read (why says what)
};

// Reads path into lines (appended), each without its line end and trimmed;
// a line longer than max_line - 1 characters arrives as several. A file
// that is not regular, holds NUL bytes or is too large is refused.
PekLoad pek_load_text(const char *path, int max_line, StringArray &lines, std::string &why);

// Why path cannot be opened for its contents: what it is when it is no
// regular file ("a directory"), else the system's reason for err.
std::string pek_open_failure(const char *path, int err);

// Removes trailing spaces, tabs, carriage returns and line feeds; a line
// made only of spaces and tabs keeps its first one.
void pek_trim_line(String &line);

// Writes the lines (each trimmed, ended by a line feed) as the new text of
// path, keeping the old file whole on failure; 0 or the system error.
int pek_save_text(const char *path, const StringArray &lines);

// One display column of a line: the text index shown there, how many bytes
// of the text it shows (a UTF-8 character is one column), and its mark:
// ' ' plain, '*' the first column of a tab, '+' a further column of a tab.
struct PekColumn {
    int index;
    int bytes;
    char mark;
};

// The display form of a line with tab stops every tabsize columns.
std::vector<PekColumn> pek_display_form(const char *line, int tabsize);
// Display columns of the line.
int pek_display_width(const char *line, int tabsize);
// The text index where typing at display column col goes: the character
// shown there, the one after a tab for its further columns, and beyond
// the end the line's length plus the distance past it.
int pek_text_index(const char *line, int tabsize, int col);
// The display column that shows text index idx (the end for an index past it).
int pek_column_of(const char *line, int tabsize, int idx);
// True when col is a further column of a tab.
bool pek_inside_tab(const char *line, int tabsize, int col);
