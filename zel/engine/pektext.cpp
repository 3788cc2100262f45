/*
 * Loads a text file into a line array, writes it back, and converts between byte offsets in a line
 * and screen columns. Loading checks the file's status, reads it whole, then splits and trims it;
 * saving applies the same trim, so both directions agree on what a line holds. The column
 * functions each rebuild the display form of the line they are given, so no state is kept between
 * calls and edits need no invalidation.
 */
#include "pektext.h"

#include "clusters.h"
#include "dkstring.h"
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char BLANKS[] = " \t\r\n";

// Length of the valid UTF-8 sequence at s (1 for any other byte), so that
// one character takes one display column.
int char_bytes(const unsigned char *s)
{
    int n = s[0] >= 0xF0 && s[0] < 0xF5 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC2 && s[0] < 0xE0 ? 2 : 1;
    if (s[0] >= 0xF5)
        n = 1;
    // The terminating NUL is no continuation byte, so a sequence cut off at the end of the string
    // counts as 1 and is not read past.
    for (int i = 1; i < n; i++)
        if ((s[i] & 0xC0) != 0x80)
            return 1;
    return n;
}

// Expects why to be empty on entry, because the result is simply whether it still is.
bool read_all(const char *path, std::string &text, std::string &why)
{
    FILE *f;
    if (int err = plat_open_stream(path, "rb", f)) {
        why = plat_error_text(err);
        return false;
    }
    char buf[65536];
    size_t n;
    // The limit is tested again while reading, since a file can yield more than its status
    // reported; at most one buffer beyond it is held.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && long(text.size()) <= PEK_MAX_BYTES)
        text.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad)
        why = "read error";
    else if (long(text.size()) > PEK_MAX_BYTES)
        why = "too large for the editor";
    else if (text.find('\0') != std::string::npos)
        why = "not a text file (it holds NUL bytes)";
    return why.empty();
}

// Cuts text into lines at line feeds, a long line into pieces of at most
// piece characters; false when there are too many.
bool split_lines(const std::string &text, int piece, StringArray &lines)
{
    String line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string::npos ? text.size() : end;
        // The p == start test lets an empty line through once. With piece 4, "abcdefghij" gives
        // "abcd", "efgh" and "ij"; a final line feed adds no extra line.
        for (size_t p = start; p < stop || p == start; p += size_t(piece)) {
            size_t len = stop - p < size_t(piece) ? stop - p : size_t(piece);
            line.assign_n(text.data() + p, int(len));
            pek_trim_line(line);
            if (lines.count() >= PEK_MAX_LINES || lines.append(line.c_text()) != 0)
                return false;
            if (p + len >= stop)
                break;
        }
        start = stop + 1;
    }
    return true;
}

} // namespace

void pek_trim_line(String &line)
{
    char first = line.char_at(0);
    int n = line.length();
    while (n > 0 && std::strchr(BLANKS, line.char_at(n - 1)))
        n--;
    // " \t\r" becomes " ", while "\r" alone becomes empty.
    if (n == 0 && (first == ' ' || first == '\t'))
        n = 1;
    if (n < line.length())
        line.truncate(n);
}

namespace {

const char *not_a_file(unsigned mode)
{
    return mode_is_dir(mode) ? "a directory" : "not a regular file";
}

} // namespace

std::string pek_open_failure(const char *path, int err)
{
    FileStatus st;
    if (plat_stat(path, st) == 0 && !mode_is_reg(st.mode))
        return not_a_file(st.mode);
    return plat_error_text(err);
}

PekLoad pek_load_text(const char *path, int max_line, StringArray &lines, std::string &why)
{
    why.clear();
    FileStatus st;
    if (int err = plat_stat(path, st)) {
        // A missing file leaves why empty, as it is not an error here.
        if (err == ENOENT)
            return PekLoad::missing;
        why = plat_error_text(err);
        return PekLoad::failed;
    }
    // Tested before opening, because opening a FIFO for reading can block until a writer appears.
    if (!mode_is_reg(st.mode)) {
        why = not_a_file(st.mode);
        return PekLoad::failed;
    }
    if (st.size > PEK_MAX_BYTES) {
        why = "too large for the editor";
        return PekLoad::failed;
    }
    std::string text;
    if (!read_all(path, text, why))
        return PekLoad::failed;
    // The piece length must be at least 1, or the splitting loop would never advance.
    if (!split_lines(text, max_line > 2 ? max_line - 1 : 1, lines)) {
        lines.destroy_all();
        why = "too many lines for the editor";
        return PekLoad::failed;
    }
    return PekLoad::ok;
}

int pek_save_text(const char *path, const StringArray &lines)
{
    std::string data;
    String line;
    for (int i = 0; i < lines.count(); i++) {
        line.assign(lines.get(i));
        pek_trim_line(line);
        data.append(line.c_text(), size_t(line.length()));
        data += '\n';
    }
    return plat_save_file(path, data.data(), data.size());
}

std::vector<PekColumn> pek_display_form(const char *line, int tabsize)
{
    std::vector<PekColumn> cols;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line);
    for (int i = 0; s[i];) {
        if (s[i] != '\t') {
            int n = char_bytes(s + i);
            cols.push_back({i, n, ' '});
            i += n;
            continue;
        }
        int a = int(cols.size());
        // Fills up to the next stop: at column 5 with tabsize 8 this is 3, at column 8 a full 8. A
        // tabsize of 0 would divide by zero.
        int spaces = tabsize * (a / tabsize + 1) - a;
        cols.push_back({i, 1, '*'});
        for (int k = 1; k < spaces; k++)
            cols.push_back({i, 1, '+'});
        i++;
    }
    return cols;
}

int pek_display_width(const char *line, int tabsize)
{
    return int(pek_display_form(line, tabsize).size());
}

// Needs col >= 0. For "a\tb" with tabsize 4, column 1 gives index 1, columns 2 and 3 give 2, and
// column 7 gives 3 + 7 - 5 = 5.
int pek_text_index(const char *line, int tabsize, int col)
{
    std::vector<PekColumn> cols = pek_display_form(line, tabsize);
    if (col < int(cols.size()))
        return cols[col].mark == '+' ? cols[col].index + 1 : cols[col].index;
    return int(std::strlen(line)) + col - int(cols.size());
}

int pek_column_of(const char *line, int tabsize, int idx)
{
    std::vector<PekColumn> cols = pek_display_form(line, tabsize);
    // In "a\tb" with tabsize 4, index 2 is found at column 4; index 3, the end, falls through to 5
    // + 3 - 3 = 5.
    for (int c = 0; c < int(cols.size()); c++)
        if (cols[c].index >= idx && cols[c].mark != '+')
            return c;
    return int(cols.size()) + idx - int(std::strlen(line));
}

bool pek_inside_tab(const char *line, int tabsize, int col)
{
    std::vector<PekColumn> cols = pek_display_form(line, tabsize);
    return col >= 0 && col < int(cols.size()) && cols[col].mark == '+';
}
