// The viewer: reading and stepping over display lines straight from the
// file, the text and hex pages, the long walks with their progress, the
// prompts, the search, hex editing with its write-back, the key table; and
// browse_file with the viewer filters.
#include "pekview.h"

#include "console.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fatal.h"
#include "fnmatch.h"
#include "inputline.h"
#include "keytable.h"
#include "modal.h"
#include "pektext.h"
#include "platform.h"
#include "zelcolors.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelstate.h"
#include "zeluti.h"
#include "zelview.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A walk considers a report only when its line count passes a multiple of this, which keeps clock
// reads and key polling off most steps.
constexpr int PROGRESS_EVERY = 768;
// The long walks read the file in blocks of this size and report (and look
// for Escape) at most this often, so that a walk over a huge file spends its
// time reading rather than painting.
constexpr int SCAN_BLOCK = 1 << 18;
constexpr long long REPORT_MS = 100;

// The nullptr at the end is what stops HelpScreen::draw, so it has to stay the last entry.
const char *const help_lines[] = {
    "+-----------------------------------------------------------------------------+",
    "| PekViewer v3.00                                                             |",
    "|                                                                             |",
    "| Key       TextMode             HexMode            Compatibility             |",
    "| --------+--------------------+--------------------+------------------------ |",
    "| UpArrow | one line back      | 16 bytes back      | P     = Home            |",
    "| DnArrow | one line forward   | 16 bytes forward   | B     = PgUp            |",
    "| LtArrow | col -8 (, <)       | 1 byte  back       | SPC   = PgDn            |",
    "| RtArrow | col +8 (. >)       | 1 byte  forward    | ENTER = DnArrow         |",
    "| Home    | go to line 1       | go to byte 0       |                         |",
    "| End     | go to last line    | go to last byte    |                         |",
    "| Ctrl+E  | -'- (no line info) | go to last byte    | l -- BG DOS xlate (slow)|",
    "| PgUp/Dn | one page back/forw | one page back/forw | L -- BG WIN xlate (slow)|",
    "| --------+--------------------+--------------------+------------------------ |",
    "| TAB  -- swhitch between Text and Hex mode         | ESC   -- exit           |",
    "| 1..0 -- switch to slot 1 .. slot 10               | Alt+X -- exit           |",
    "| W w  -- wrap to screen width                      | -     -- exit           |",
    "| +    -- goto line/pos (+line/pos, -line/pos)      | d -- show dec.pos (HEX) |",
    "| I    -- edit! (only for HEX mode)                 | o -- show EOL's (TEXT)  |",
    "| F S  -- find string F=no-case, S=case-sense       | r -- show ruler (TEXT)  |",
    "|         ~pattern  is regexp pattern search        | a -- filter backspaces  |",
    "|         $pattern  is hex pattern search           | t -- tab expansion      |",
    "| N F3 -- find next                                 | g G -- grid (HEX)       |",
    "+-----------------------------------------------------------------------------+",
    nullptr,
};

// The two transliterations: the same 60 Cyrillic letters, from the DOS and
// from the Windows code page, onto Latin look-alikes.
const char xlat_targets[] = "abwgdevzijklmnoprstufhc`[]yxuqABWGDEVZIJKLMNOPRSTUFHC`[]YXUQ";

// A byte-for-byte map: codes outside the 60 letters map to themselves, so a row keeps its length
// and its columns when it is transliterated.
struct XlatTable {
    unsigned char map[256];
    XlatTable(int lower, int upper)
    {
        for (int i = 0; i < 256; i++)
            map[i] = (unsigned char)i;
        fill(lower, 0);
        // The capitals start at index 30 of xlat_targets: for the DOS table 0xA0 becomes 'a'
        // (index 0) and 0x80 becomes 'A' (index 30).
        fill(upper, 30);
    }
    // 27 letters in a row, then the three after one gap each.
    void fill(int first, int target)
    {
        int sources[30];
        for (int i = 0; i < 27; i++)
            sources[i] = first + i;
        // The offsets 27 and 29 are skipped, so those two codes keep their own value; 28, 30 and
        // 31 take the targets 27, 28 and 29.
        sources[27] = first + 28;
        sources[28] = first + 30;
        sources[29] = first + 31;
        for (int i = 0; i < 30; i++)
            map[sources[i]] = (unsigned char)xlat_targets[target + i];
    }
};

const XlatTable &xlat_table(int which)
{
    // Each table is built once, when this function is first called. Any number but 1 gives the
    // Windows table; filter_line lets only 1 and 2 through.
    static const XlatTable dos(0xA0, 0x80);
    static const XlatTable win(0xE0, 0xC0);
    return which == 1 ? dos : win;
}

// The steady clock, because only differences are used and a change of the system time must not
// stretch or shorten them.
long long now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One step down from p (avail bytes there, lw at most looked at): the
// bytes up to and with the first line feed, else the whole window. -1 when
// the window is cut short by the end of the block rather than the file.
int step_down_length(const unsigned char *p, int avail, int lw, bool file_ends)
{
    // With lw 80 and 200 bytes at hand, a line feed at index 9 gives a step of 10, and no line
    // feed in the first 80 bytes gives 80.
    int lim = std::min(lw, avail);
    const void *lf = std::memchr(p, '\n', size_t(lim));
    if (lf)
        return int(static_cast<const unsigned char *>(lf) - p) + 1;
    if (lim == lw || file_ends)
        return lim;
    // With 50 bytes left of an 80-byte window the line feed may lie just past the block, so the
    // caller has to read again from p before it can step.
    return -1;
}

// One step up from pos inside a block that holds [base, pos): skip the line
// feed just before pos, then back to the byte after the previous line feed
// or to the start of the lw-byte window.
int64_t step_up_to(const unsigned char *block, int64_t base, int64_t pos, int lw)
{
    // The window start, held at byte 0 near the beginning of the file. The block must reach back
    // to it, and pos must be above base, since the byte before pos is read next.
    int64_t lo = pos - std::min<int64_t>(lw, pos);
    int64_t i = pos;
    // This line feed ends the line being stepped onto, so it must not count as the one before that
    // line. For "ab\ncd\n" and pos 6 the search runs below index 5, finds the line feed at 2 and
    // returns 3.
    if (block[i - 1 - base] == '\n')
        i--;
    // Nothing is left to search once the skipped line feed was the only byte of the window.
    if (i <= lo)
        return lo;
    const void *lf = memrchr(block + (lo - base), '\n', size_t(i - lo));
    if (!lf)
        return lo;
    return base + (static_cast<const unsigned char *>(lf) - block) + 1;
}

// Line feeds in n bytes, sixteen at a time: every lane of acc counts the
// line feeds of its column (a match compares as -1), and is summed before
// its byte can overflow.
int64_t count_line_feeds(const unsigned char *p, int n)
{
    typedef unsigned char Lanes __attribute__((vector_size(16)));
    const Lanes lf = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    int64_t count = 0;
    int i = 0;
    while (i + 16 <= n) {
        Lanes acc = {};
        // A lane grows by at most one per round, so 255 rounds (4080 bytes) are the most a byte
        // can hold; 4096 bytes take one batch of 255 rounds and a second of one.
        for (int k = 0; k < 255 && i + 16 <= n; k++, i += 16) {
            Lanes w;
            std::memcpy(&w, p + i, 16);
            acc -= (Lanes)(w == lf);
        }
        for (int lane = 0; lane < 16; lane++)
            count += acc[lane];
    }
    // The last bytes, fewer than sixteen, are counted one by one; a full load there would read
    // past the end of p.
    for (; i < n; i++)
        count += p[i] == '\n';
    return count;
}

// Many line steps at once, over the next lw / 2 bytes from a step's start:
// when they hold a line feed, no step inside them reaches lw bytes, so each
// ends after one of their line feeds; the steps are their count and end
// after the last. 0 when they hold none (a long line may start there) or
// when the steps would reach limit (-1: no limit), which one step at a time
// has to meet exactly.
int64_t bulk_steps(const unsigned char *p, int avail, int lw, int64_t limit, int &adv)
{
    // At least one byte, so that lw = 1 still makes progress.
    int h = std::max(1, lw / 2);
    // A window cut short by the block is left to step_down_length, which knows how to ask for more
    // bytes.
    if (avail < h)
        return 0;
    int64_t k = count_line_feeds(p, h);
    // With lw 80 and line feeds at 9, 19 and 34, three steps end at adv 35. A limit of 3 refuses
    // them, so the caller gets to its target by single steps and cannot overshoot it.
    if (k == 0 || (limit >= 0 && k >= limit))
        return 0;
    const void *last = memrchr(p, '\n', size_t(h));
    adv = int(static_cast<const unsigned char *>(last) - p) + 1;
    return k;
}

// Cuts or pads with blanks to exactly width bytes; a negative width, as on a very narrow screen,
// gives an empty string.
void fit_text(std::string &s, int width)
{
    if (width < 0)
        width = 0;
    s.resize(size_t(width), ' ');
}

} // namespace

// ---------------------------------------------------------------- the object

PekViewer::PekViewer(PekViewerOptions *options) : opt(options), help_text(help_lines)
{
    // A zero ends the list that handle_key scans, so the viewer starts with no extra exit keys.
    exit_keys[0] = 0;
    apply_size();
    bsize = opt->bsize > 0 ? opt->bsize : 1;
    // A failed allocation is not thrown here: buf stays null and open answers 1.
    buf = new (std::nothrow) unsigned char[size_t(bsize) + 32];
}

// close nulls what it releases, so this is harmless after an explicit close.
PekViewer::~PekViewer()
{
    close();
}

// An area that does not lie on the screen (options from another terminal,
// or never set) is replaced by the whole screen.
void PekViewer::apply_size()
{
    fit_text_area(opt->x1, opt->y1, opt->x2, opt->y2, opt->auto_size != 0);
    // The status line takes the bottom row of the area when it is on; a tiny area leaves zero rows
    // rather than a negative count.
    rows = std::max(0, opt->y2 - opt->y1 + 1 - (opt->status ? 1 : 0));
    cols = std::max(0, opt->x2 - opt->x1 + 1);
    // Wrapping follows the width of the screen it wraps to.
    if (opt->line_width < opt->bsize && cols > 0)
        opt->line_width = cols;
}

// Returns 0 when the file is open, 1 without a buffer, and 2 when the file could not be opened,
// with the reason in *err if the caller wants it.
int PekViewer::open(const char *name, int *err)
{
    if (err)
        *err = 0;
    // close frees the buffer too, so a viewer that was closed ends here and cannot be opened
    // again.
    if (!buf)
        return 1;
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    xlat = col = 0;
    fpos = 0;
    last_line_final = 0;
    // Line numbers start at 1 and -1 means unknown. last_line is the highest line reached so far,
    // and is the true end only once last_line_final is set.
    line = last_line = 1;
    // The line feed count belongs to the previous file, so it starts again from byte 0.
    lf_mark_pos = lf_mark_count = 0;
    int64_t size = 0;
    PlatFd fd;
    int why = plat_open_regular(name, false, fd, size);
    if (!why)
        why = plat_fd_stream(fd, "rb", file);
    if (why) {
        if (err)
            *err = why;
        return 2;
    }
    // The size is fixed here; from now on sync_size may lower it but nothing raises it, so bytes
    // appended later are not shown.
    fsize = size;
    file_name.assign(name);
    return 0;
}

void PekViewer::close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
    delete[] buf;
    buf = nullptr;
}

// Follows a file that became shorter while it is being viewed. Growth is ignored, which keeps the
// positions and the final line number valid.
void PekViewer::sync_size()
{
    FileStatus st;
    if (!file || plat_fstat(fileno(file), st) != 0 || st.size >= fsize)
        return;
    fsize = st.size;
    // draw asserts that fpos is not past fsize, so both have to drop together.
    fpos = std::min(fpos, fsize);
    // The bytes counted up to the mark no longer all exist, so the count is dropped and
    // lines_before starts over.
    if (lf_mark_pos > fsize)
        lf_mark_pos = lf_mark_count = 0;
}

// Returns how many bytes were read, 0 outside the file. A short read may lower fsize and fpos on
// the way, so a caller must not rely on values it took from them before the call.
int PekViewer::read_at(int64_t off, unsigned char *dst, int n)
{
    if (!file || off < 0 || off >= fsize || n <= 0)
        return 0;
    n = int(std::min<int64_t>(n, fsize - off));
    int got;
    plat_read_at(fileno(file), dst, n, off, got);
    if (got < n)
        sync_size();
    return got;
}

// The most bytes one display line can take: at least 1, so every step moves, and at most bsize, so
// that a whole window fits in buf.
int PekViewer::step_width() const
{
    return std::max(1, std::min(opt->line_width, bsize));
}

// Works in place and changes the bytes for good, so it must be given a copy of the data, never
// bytes that will be written back.
void PekViewer::filter_line(unsigned char *bytes, int length) const
{
    for (int i = 0; i < length; i++)
        if (bytes[i] < 32)
            bytes[i] = '.';
    // With xlat off only the control bytes have been replaced, and bytes above 127 go to the
    // screen as they are.
    if (xlat != 1 && xlat != 2)
        return;
    const XlatTable &t = xlat_table(xlat);
    for (int i = 0; i < length; i++)
        bytes[i] = t.map[bytes[i]];
}

// A row that reaches the bottom-right cell of the screen keeps off that
// cell (writing there would scroll the screen); it is cleared instead.
static void put_row(int x, int y, const char *text, int attr)
{
    int len = int(std::strlen(text));
    if (y < con_max_y() || x + len - 1 < con_max_x()) {
        con_put_at(x, y, text, attr);
        return;
    }
    // On an 80-column screen with x = 1 this keeps 79 bytes; cell 80 is then blanked by the clear
    // instead of being written.
    std::string cut(text, size_t(std::max(con_max_x() - x, 0)));
    con_put_at(x, y, cut.c_str(), attr);
    con_clear_eol(attr);
}

// A negative attr selects the status colour of the options. Each call replaces the whole status
// row, so a message has to come after a draw, not before it.
void PekViewer::status_text(const char *msg, int attr)
{
    std::string row = "| ";
    // Control bytes become dots, since a message may quote a search pattern and a raw one would
    // act on the terminal.
    for (const char *p = msg; *p; ++p)
        row += (unsigned char)*p < 32 || *p == 127 ? '.' : *p;
    // With 80 columns the text is made 78 bytes wide and the bar is the 79th, so the last cell
    // stays unwritten and is cleared below.
    fit_text(row, cols - 2);
    if (cols > 1)
        row += '|';
    put_row(opt->x1, opt->y2, row.c_str(), attr < 0 ? opt->cs : attr);
    if (opt->x2 >= con_max_x())
        con_clear_eol(attr < 0 ? opt->cs : attr);
}

// ---------------------------------------------------------------- the text page

int PekViewer::read_line(int64_t &counter, unsigned char *out)
{
    // The tab size is a divisor further down.
    DK_ASSERT_TEXT(opt->tabsize > 0, "opt->tabsize > 0");
    const int lw = step_width();
    int len = 0;
    // Builds one display row into out, which must hold step_width() bytes, and moves counter past
    // the bytes used. buf is refilled as often as needed, because backspaces can use up input
    // without lengthening the row.
    while (len < lw && counter < fsize) {
        int n = read_at(counter, buf, bsize);
        if (n <= 0)
            break;
        int i = 0;
        while (i < n && len < lw) {
            unsigned char c = buf[i++];
            if (c == 8 && opt->filter_bs) {
                // A backspace at the start of the row has nothing to remove and is just dropped.
                len -= len > 0;
            } else if (c == 9 && opt->expand_tabs) {
                // Blanks up to the next tab stop: with a tab size of 8, length 5 takes 3 and
                // length 8 takes 8. The row width cuts the run short.
                int k = (len / opt->tabsize + 1) * opt->tabsize - len;
                while (k-- > 0 && len < lw)
                    out[len++] = ' ';
            } else {
                out[len++] = c;
                if (c == '\n') {
                    // Only the bytes up to and with the line feed are used up; the rest of buf is
                    // read again for the next row.
                    counter += i;
                    return len;
                }
            }
        }
        counter += i;
    }
    return len;
}

void PekViewer::text_status()
{
    char s[160];
    // An empty file shows 0% and avoids a division by zero.
    int pct = fsize > 0 ? int(100 * fpos / fsize) : 0;
    // The '?' after the last line number says that the end has not been reached yet and the number
    // may still grow. The column is shown from 1, while col counts from 0.
    std::snprintf(s, sizeof s, "PekViewer v3.00 | %3d%% | Line:%8lld of%8lld%c|%4d+ | H or Alt+H for help ",
                  pct, (long long)line, (long long)last_line, last_line_final ? ' ' : '?', col + 1);
    status_text(s);
}

void PekViewer::draw_text()
{
    // With the current line unknown the highest line is given up as well, and goto_line then
    // refuses to work until a search or a move sets a number again.
    if (line == -1)
        last_line = -1;
    std::vector<unsigned char> text(size_t(step_width()) + 1);
    // Rows are read one after the other through counter.
    int64_t counter = fpos;
    const bool full_width = opt->x2 >= con_max_x();
    for (int i = 0; i < rows; i++) {
        int y = opt->y1 + i;
        // Rows below the end of the file show a tilde, so an empty file is a page of them.
        if (counter >= fsize) {
            std::string tilde = "~";
            fit_text(tilde, cols);
            put_row(opt->x1, y, tilde.c_str(), opt->cn);
            continue;
        }
        int len = read_line(counter, text.data());
        // The line end is removed before filter_line, which would turn it into dots.
        while (len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n'))
            len--;
        filter_line(text.data(), len);
        const unsigned char *start = text.data();
        bool left = false, right = false, eol = false;
        if (col > 0) {
            if (len > col) {
                start += col;
                len -= col;
            } else {
                len = 0;
                // The whole row lies left of the view: it is drawn blank with a '<' to tell it
                // from an empty line.
                left = true;
            }
        }
        // A row wider than the view gets '>' in place of the end mark, since its end is not on the
        // screen.
        if (len > cols) {
            len = cols;
            right = true;
        } else if (opt->show_eol && !left) {
            eol = true;
        }
        std::string row(reinterpret_cast<const char *>(start), size_t(len));
        fit_text(row, cols);
        // Every other screen row is shaded, counted from the top of the page and not from the
        // file.
        int attr = opt->grid && i % 2 == 0 ? opt->ch : opt->cn;
        put_row(opt->x1, y, row.c_str(), attr);
        // Bytes that form UTF-8 take fewer cells than bytes: clear what
        // an earlier page left behind them.
        if (full_width)
            con_clear_eol(attr);
        if (left)
            con_put_at(opt->x1, y, "<", VIEW_MARK_ATTR);
        // The mark is left out in the bottom-right cell of the screen, which must not be written.
        if (right && (y < con_max_y() || opt->x2 < con_max_x()))
            con_put_at(opt->x2, y, ">", VIEW_MARK_ATTR);
        // A row that fills the view exactly has no free cell for the mark, so none is put.
        if (eol && len < cols)
            con_put_at(opt->x1 + len, y, "$", VIEW_EOL_ATTR);
    }
    if (opt->status)
        text_status();
}

// ---------------------------------------------------------------- the hex page

int PekViewer::offset_width() const
{
    // No row starts beyond this offset, because fpos is at most fsize. Sizing by it keeps the
    // columns still while paging.
    long long last = fsize + 16 * int64_t(rows);
    int w = std::snprintf(nullptr, 0, opt->dec_pos ? "%lld" : "%llX", last);
    return std::max(8, w);
}

// Builds one hex row in out: offset, sixteen cells in two halves, then the characters. The fixed
// part is offset_width() + 71 bytes and is not cut to width here, so out needs room for the longer
// of the two and the caller ends the row at its own width.
void hex_row_text(const PekViewer &v, int64_t off, const unsigned char *bytes, int n, char *out, int width)
{
    char *p = out;
    const int ow = v.offset_width();
    p += std::sprintf(p, v.opt->dec_pos ? "%*lld" : "%0*llX", ow, (long long)off);
    p += std::sprintf(p, " : ");
    for (int b = 0; b < 16; b++) {
        // The gap after the eighth byte is two cells wider than the others; HexEdit::hex_col and
        // char_col repeat this layout and must change with it.
        const char *gap = b == 7 ? " - " : " ";
        if (b < n)
            p += std::sprintf(p, "%02X%s", bytes[b], gap);
        else
            p += std::sprintf(p, "  %s", b == 7 ? "   " : " ");
    }
    // A row past the end still shows its offset, with a tilde where the first byte would be.
    if (n == 0)
        out[ow + 3] = '~';
    p += std::sprintf(p, n > 0 ? ": " : "  ");
    unsigned char chars[16];
    // The character column needs filtering, and the caller's bytes must stay as read.
    std::memcpy(chars, bytes, size_t(std::max(n, 0)));
    v.filter_line(chars, n);
    for (int b = 0; b < 16; b++)
        *p++ = b < n ? char(chars[b]) : ' ';
    while (p - out < width)
        *p++ = ' ';
    *p = 0;
}

void PekViewer::draw_hex()
{
    // The shortest row is 8 + 71 = 79 cells, so 78 columns are one too few.
    if (cols <= 78) {
        status_text("HEX mode only supported on 80 columns!");
        return;
    }
    std::vector<char> row(size_t(cols) + 64);
    for (int r = 0; r < rows; r++) {
        unsigned char bytes[16];
        int64_t off = fpos + 16 * int64_t(r);
        int n = read_at(off, bytes, 16);
        hex_row_text(*this, off, bytes, n, row.data(), cols);
        row[size_t(cols)] = 0;
        // The shading goes by position in the file, so a band moves along with its bytes when the
        // page scrolls by a row.
        int attr = opt->grid && (fpos / 16 + r) % 2 == 0 ? opt->ch : opt->cn;
        put_row(opt->x1, opt->y1 + r, row.data(), attr);
    }
    if (!opt->status)
        return;
    char s[160];
    int pct = fsize > 0 ? int(100 * fpos / fsize) : 0;
    std::snprintf(s, sizeof s, "PekViewer v3.00 | %3d%% | Pos.:%8lld of%8lld | H or Alt+H for help ", pct,
                  (long long)fpos, (long long)fsize);
    status_text(s);
}

// Paints the page and the status line for the current mode, without changing the position on
// purpose; every move is followed by a call of this.
void PekViewer::draw()
{
    DK_ASSERT_TEXT(fpos >= 0, "fpos >= 0");
    DK_ASSERT_TEXT(fpos <= fsize, "fpos <= fsize");
    if (opt->hex_mode)
        draw_hex();
    else
        draw_text();
    // The transliteration mark goes on last, as it lies over the first row of the page.
    if (xlat == 1)
        con_put_at(opt->x2 - 7, opt->y1, "BG XLAT", VIEW_MARK_ATTR);
    else if (xlat == 2)
        con_put_at(opt->x2 - 10, opt->y1, "BGWIN XLAT", VIEW_MARK_ATTR);
}

// ---------------------------------------------------------------- moves

void PekViewer::line_down()
{
    DK_ASSERT_TEXT(fpos <= fsize, "fpos <= fsize");
    // Hex steps may stop at fsize itself, where the page is empty.
    if (opt->hex_mode) {
        fpos = std::min(fpos + 16, fsize);
        return;
    }
    if (fpos >= fsize)
        return;
    int n = read_at(fpos, buf, step_width());
    if (n <= 0)
        return;
    // The read covers a whole window unless the file ends first, so the window counts as complete
    // and the -1 answer cannot come up.
    fpos = std::min(fpos + step_down_length(buf, n, step_width(), true), fsize);
    if (line != -1)
        line++;
    last_line = std::max(last_line, line);
    // The end was reached by counting from a known line, so last_line is now the true number and
    // End no longer needs a walk.
    if (fpos >= fsize && last_line != -1)
        last_line_final = 1;
}

void PekViewer::line_up()
{
    DK_ASSERT_TEXT(fpos >= 0, "fpos >= 0");
    if (opt->hex_mode) {
        fpos = std::max<int64_t>(fpos - 16, 0);
        return;
    }
    if (fpos <= 0)
        return;
    // One window of bytes before fpos is all step_up_to looks at.
    int k = int(std::min<int64_t>(step_width(), fpos));
    int64_t base = fpos - k;
    if (read_at(base, buf, k) < k)
        return;
    fpos = std::max<int64_t>(step_up_to(buf, base, fpos, step_width()), 0);
    if (fpos == 0)
        line = 1;
    // Both 1 and the unknown -1 stay as they are.
    if (line > 1)
        line--;
}

void PekViewer::go_home()
{
    fpos = 0;
    line = 1;
}

// Jumps to the end without counting lines and then backs up half a page, so the end appears in the
// middle of the screen.
void PekViewer::go_end_fast()
{
    if (opt->hex_mode) {
        fpos = std::max<int64_t>(fsize - 16 * int64_t(rows / 2), 0);
        return;
    }
    // Without a counted end the line number becomes unknown; with one, the line_up calls below
    // count back from it.
    line = last_line_final ? last_line : -1;
    fpos = fsize;
    for (int i = 0; i < rows / 2; i++)
        line_up();
}

// Text mode has to walk to the end once to learn the last line number. A walk ended by Escape
// stays where it stopped.
void PekViewer::go_end()
{
    if (opt->hex_mode || last_line_final || walk_down(-1))
        go_end_fast();
}

// Empties the key queue: keys other than Escape pressed during a walk are lost, except that a new
// terminal size is still passed on.
bool PekViewer::escape_waiting()
{
    while (con_key_waiting()) {
        int k = con_read_key();
        if (k == KC_ESC)
            return true;
        if (k == KC_RESIZE)
            modal_resized();
    }
    return false;
}

void PekViewer::walk_progress(const char *what)
{
    char s[128];
    int pct = fsize > 0 ? int(100 * fpos / fsize) : 0;
    std::snprintf(s, sizeof s, " Going %s.... line: %6lld -- %3d%% (press ESCAPE to cancel) ", what,
                  (long long)line, pct);
    status_text(s);
}

bool PekViewer::walk_begin(std::vector<unsigned char> &block, int lw)
{
    // Twice the window at least, so that a fresh block always holds one complete window and each
    // walk gets ahead with every read.
    block.resize(size_t(std::max(SCAN_BLOCK, 2 * lw)));
    // Zero makes the first report due as soon as the walk has passed enough lines.
    last_report_ms = 0;
    return !escape_waiting();
}

bool PekViewer::walk_report(const char *what, int64_t at)
{
    // The walks keep their place in local variables; storing it first gives the right percentage,
    // and leaves the viewer there if Escape is waiting.
    fpos = at;
    if (escape_waiting())
        return false;
    walk_progress(what);
    last_report_ms = now_ms();
    return true;
}

// Steps down to line target, or to the end of the file when target is negative. False means
// Escape; a read failure just ends the walk early. The step width is taken once, so a resize on
// the way does not alter the steps.
bool PekViewer::walk_down(int64_t target)
{
    const int lw = step_width();
    std::vector<unsigned char> block;
    if (!walk_begin(block, lw))
        return false;
    int64_t steps = 0;
    while (fpos < fsize && (target < 0 || line != target)) {
        int n = read_at(fpos, block.data(), int(block.size()));
        if (n <= 0)
            break;
        const bool file_ends = fpos + n >= fsize;
        const int64_t base = fpos;
        int p = 0;
        while (p < n && (target < 0 || line != target)) {
            int adv = 0;
            // The distance still to go is the limit, so a batch of steps can never jump over the
            // target.
            int64_t k = bulk_steps(block.data() + p, n - p, lw, target < 0 ? -1 : target - line, adv);
            if (k == 0) {
                adv = step_down_length(block.data() + p, n - p, lw, file_ends);
                // The line runs over the end of the block: the next read starts at its first byte.
                if (adv < 0)
                    break;
                k = 1;
            }
            // When the line number is unknown the steps taken stand in for it, so that progress
            // still comes at regular intervals.
            int64_t before = line != -1 ? line : steps;
            p += adv;
            steps += k;
            if (line != -1)
                line += k;
            last_line = std::max(last_line, line);
            int64_t after = line != -1 ? line : steps;
            // A batch can jump over the multiple itself, so quotients are compared: going from 760
            // to 775 passes 768 and the quotient changes from 0 to 1.
            if (after / PROGRESS_EVERY == before / PROGRESS_EVERY || now_ms() - last_report_ms < REPORT_MS)
                continue;
            if (!walk_report("down", base + p))
                return false;
        }
        // A short read inside the walk may have lowered fsize, hence the bound.
        fpos = std::min(base + p, fsize);
    }
    if (fpos >= fsize && last_line != -1)
        last_line_final = 1;
    return true;
}

// The counterpart of walk_down, one step at a time with blocks that end at fpos. It stops at byte
// 0 if the target is not met before, which is how a target of 0 ends at the first line.
bool PekViewer::walk_up(int64_t target)
{
    const int lw = step_width();
    std::vector<unsigned char> block;
    if (!walk_begin(block, lw))
        return false;
    int64_t steps = 0;
    while (fpos > 0 && line != target) {
        int64_t base = std::max<int64_t>(fpos - int64_t(block.size()), 0);
        int k = int(fpos - base);
        if (read_at(base, block.data(), k) < k)
            break;
        int64_t pos = fpos;
        // A step needs lw bytes before pos inside the block. Once fewer are left a new block is
        // read that ends at pos, unless this one already starts at byte 0.
        while (pos > 0 && line != target && (pos - base >= lw || base == 0)) {
            pos = step_up_to(block.data(), base, pos, lw);
            steps++;
            if (pos == 0)
                line = 1;
            if (line > 1)
                line--;
            // Single steps meet every multiple, so a plain remainder test is enough here.
            if ((line != -1 ? line : steps) % PROGRESS_EVERY != 0 || now_ms() - last_report_ms < REPORT_MS)
                continue;
            if (!walk_report("up", pos))
                return false;
        }
        fpos = pos;
    }
    return true;
}

int64_t PekViewer::lines_before(int64_t pos)
{
    // The mark holds the number of line feeds before lf_mark_pos and can only move on, so a
    // position before it means counting from the start. Repeated searches forward count just the
    // bytes between the matches.
    if (pos < lf_mark_pos)
        lf_mark_pos = lf_mark_count = 0;
    std::vector<unsigned char> block(SCAN_BLOCK);
    while (lf_mark_pos < pos) {
        int n = read_at(lf_mark_pos, block.data(), int(std::min<int64_t>(SCAN_BLOCK, pos - lf_mark_pos)));
        if (n <= 0)
            break;
        lf_mark_count += count_line_feeds(block.data(), n);
        lf_mark_pos += n;
    }
    return lf_mark_count;
}

// ---------------------------------------------------------------- prompts and search

static int64_t number_of(const std::string &s, size_t from, int base)
{
    // A prefix with no digits after it counts as 0, so a lone "+" stays where it is.
    return from < s.size() ? std::strtoll(s.c_str() + from, nullptr, base) : 0;
}

static bool ask(int x, int y, int width, String &text)
{
    return edit_line(x, y, width, width, text) == 1;
}

static std::string answer_of(String &text)
{
    // Capitals let goto_pos compare its prefixes once for "x" and "X".
    text.trim();
    std::string s = text.c_text();
    text_upper(s.data());
    return s;
}

void PekViewer::goto_line()
{
    // Both the current line and the end are needed to pick a direction and a bound.
    if (last_line == -1 || line == -1) {
        status_text("Cannot determine line number...");
        return;
    }
    status_text(" Goto line: ");
    String text;
    text.format("%lld", (long long)line);
    if (!ask(15, opt->y2, 20, text)) {
        draw();
        return;
    }
    std::string s = answer_of(text);
    int64_t target = !s.empty() && s[0] == '-'   ? line - number_of(s, 1, 10)
                     : !s.empty() && s[0] == '+' ? line + number_of(s, 1, 10)
                                                 : number_of(s, 0, 10);
    target = std::max<int64_t>(target, 0);
    // While the end is still unknown the target is not bounded, and walk_down simply stops at the
    // end of the file.
    if (last_line_final)
        target = std::min(target, last_line);
    // Nothing to walk, but the prompt has to be painted over.
    if (target == line) {
        draw();
        return;
    }
    if (target > line ? walk_down(target) : walk_up(target))
        draw();
}

void PekViewer::goto_pos()
{
    status_text(" Goto pos: ");
    String text;
    // The present position in the form the prompt reads back, so Enter alone changes nothing.
    text.format("x%llX", (long long)fpos);
    if (!ask(15, opt->y2, 20, text)) {
        draw();
        return;
    }
    std::string s = answer_of(text);
    struct Form {
        const char *prefix;
        int sign; // -1 back, 1 on, 0 absolute
        int base;
    };
    // The first matching prefix wins, so "-X" must stand before "-" and "+X" before "+"; the empty
    // one matches any text and has to be last. From 256, "-x10" gives 240 and "+10" gives 266.
    static const Form forms[] = {
        {"-X", -1, 16}, {"-", -1, 10}, {"+X", 1, 16}, {"+", 1, 10}, {"X", 0, 16}, {"", 0, 10},
    };
    for (const Form &f : forms) {
        size_t len = std::strlen(f.prefix);
        if (s.compare(0, len, f.prefix) != 0)
            continue;
        int64_t n = number_of(s, len, f.base);
        int64_t target = f.sign == 0 ? n : fpos + f.sign * n;
        // A target outside the file is ignored and the page stays; fsize itself counts as outside.
        if (target >= 0 && target < fsize)
            fpos = target;
        break;
    }
    draw();
}

void PekViewer::goto_prompt()
{
    if (opt->hex_mode)
        goto_pos();
    else
        goto_line();
}

void PekViewer::find_prompt(int nocase)
{
    char label[32];
    std::snprintf(label, sizeof label, "Find %s: ", nocase ? "(no case)" : "(with case)");
    status_text(label);
    int len = int(std::strlen(label));
    String text(opt->pattern);
    // The input field starts right after the label, past the two cells of the status row's "| ",
    // and is never narrower than one cell.
    if (!ask(opt->x1 + 2 + len, opt->y2, std::max(1, opt->x2 - 6 - len), text)) {
        draw();
        return;
    }
    // Cut to 128 bytes and the zero. The pattern lives in the options, so it is offered again at
    // the next prompt.
    std::snprintf(opt->pattern, 129, "%s", text.c_text());
    opt->nocase = nocase;
    find_next();
}

void PekViewer::find_next()
{
    if (!opt->pattern[0]) {
        status_text("No search pattern...");
        return;
    }
    String msg;
    msg.format("Searching for `%s'...", opt->pattern);
    status_text(msg.c_text());
    // The search starts beyond the present position, one byte on in hex and one line on in text,
    // so that repeating it does not find the same place again.
    if (opt->hex_mode)
        fpos = std::min(fpos + 1, fsize);
    else
        line_down();
    int64_t at = file ? search_open_file(opt->pattern, file, opt->nocase, fpos) : -1;
    // fsize may be smaller than the file is now, and a match past it could not be shown.
    if (at < 0 || at >= fsize) {
        msg.format("Pattern `%s' not found...", opt->pattern);
        status_text(msg.c_text());
        return;
    }
    fpos = at;
    if (!opt->hex_mode) {
        line_up();
        // The search jumped over unread lines, so the number is counted anew; this also brings
        // back a number that was unknown.
        line = lines_before(fpos) + 1;
        last_line = std::max(last_line, line);
        int64_t d = at - fpos;
        // Scrolls sideways to a match beyond the screen: for d = 100 and x2 = 80, col becomes 12 *
        // 8 - 8 = 88 and the match is 12 cells in.
        if (d > opt->x2)
            col = int((d / 8) * 8 - 8);
        draw();
        // For an area starting at column 1 this is the cell just before the match, so a match in
        // the first cell gets no mark.
        if (d - col > 0 && d - col <= opt->x2)
            con_put_at(int(d - col), opt->y1, ">", VIEW_MATCH_ATTR);
    } else {
        draw();
    }
    msg.format("Pattern `%s' found at pos: %lld (0x%llX)", opt->pattern, (long long)at, (long long)at);
    status_text(msg.c_text());
}

// ---------------------------------------------------------------- help

namespace {

struct HelpScreen : ModalScreen {
    const char *const *lines;
    explicit HelpScreen(const char *const *l) : lines(l) {}
    void draw() override
    {
        for (int i = 0; lines[i]; i++)
            con_put_at(1, 1 + i, lines[i]);
    }
    // Any key closes the help.
    bool key(int) override { return true; }
};

} // namespace

void PekViewer::show_help()
{
    HelpScreen help(help_text);
    run_modal(help);
    // The commands normally paint for themselves; here the flag leaves it to ViewerScreen::draw on
    // the next turn.
    redraw = true;
}

// ---------------------------------------------------------------- hex editing

namespace {

// Edits a copy of the page in memory: typing changes bytes and the screen, and the file is touched
// only by write_changes. It needs n >= 1, because pos must always name a byte.
struct HexEdit : ModalScreen {
    PekViewer &v;
    std::vector<unsigned char> bytes, orig;
    int n;
    // nibble is 0 for the high digit and 1 for the low one; it stays 0 in character mode.
    int pos = 0, nibble = 0;
    bool chars = false;
    bool repaint = false;
    // Tells the caller whether Enter or Escape ended the edit.
    bool save = false;

    HexEdit(PekViewer &viewer, int count) : v(viewer), n(count) {}

    int row() const { return v.opt->y1 + pos / 16; }
    int hex_col(int p) const
    {
        // With x1 = 1 and an 8-digit offset, byte 0 stands in column 12 and byte 9 in 1 + 8 + 3 +
        // 27 + 2 = 41.
        return v.opt->x1 + v.offset_width() + 3 + 3 * (p % 16) + (p % 16 > 7 ? 2 : 0);
    }
    int char_col(int p) const { return v.opt->x1 + v.offset_width() + 55 + p % 16; }

    void warn() { v.status_text("WARNING: HEX EDITING MODE! ENTER = SAVE, ESC = CANCEL, TAB = TOGGLE EDIT MODE !", ALERT_ATTR); }

    // After a new terminal size: the page as edited so far.
    void paint()
    {
        if (v.cols > 78) {
            std::vector<char> text(size_t(v.cols) + 64);
            for (int r = 0; r < v.rows; r++) {
                int at = 16 * r;
                // With 40 bytes the rows get 16, 16, 8 and then 0, and the start below is held at
                // n so the pointer stays inside the data.
                int count = std::clamp(n - at, 0, 16);
                hex_row_text(v, v.fpos + at, bytes.data() + std::min(at, n), count, text.data(), v.cols);
                text[size_t(v.cols)] = 0;
                int attr = v.opt->grid && (v.fpos / 16 + r) % 2 == 0 ? v.opt->ch : v.opt->cn;
                con_put_at(v.opt->x1, v.opt->y1 + r, text.data(), attr);
            }
        } else {
            v.status_text("HEX mode only supported on 80 columns!");
        }
        warn();
    }

    void draw() override
    {
        // Typed bytes are put on the screen one by one, so normally only the cursor has to be
        // placed.
        if (repaint)
            paint();
        repaint = false;
        int x = chars ? char_col(pos) : hex_col(pos) + nibble;
        con_goto(x, row());
    }
    void relayout() override
    {
        // The page is painted later, by draw, after the new size is known.
        v.apply_size();
        repaint = true;
    }

    void right()
    {
        if (!chars && nibble == 0)
            nibble = 1;
        else if (pos < n - 1) {
            pos++;
            nibble = 0;
        }
    }
    void left()
    {
        if (!chars && nibble == 1)
            nibble = 0;
        else if (pos > 0) {
            pos--;
            // In hex mode going left lands on the low digit of the byte before, so the digits are
            // passed in exact reverse order.
            nibble = chars ? 0 : 1;
        }
    }
    void echo_char()
    {
        unsigned char c = bytes[size_t(pos)];
        v.filter_line(&c, 1);
        char s[2] = {char(c), 0};
        con_put_at(char_col(pos), row(), s, HEX_TYPED_ATTR);
    }
    void type_hex(int digit)
    {
        char s[2] = {"0123456789ABCDEF"[digit], 0};
        con_put_at(hex_col(pos) + nibble, row(), s, HEX_TYPED_ATTR);
        unsigned char &b = bytes[size_t(pos)];
        // Replaces one half and keeps the other: typing A and then 5 over 3C gives AC and then A5.
        b = nibble == 0 ? (unsigned char)((digit << 4) | (b & 0x0F)) : (unsigned char)((b & 0xF0) | digit);
        // Must come before right(), which may move pos on to the next byte.
        echo_char();
        right();
    }
    void type_char(int c)
    {
        bytes[size_t(pos)] = (unsigned char)c;
        unsigned char shown = (unsigned char)c;
        v.filter_line(&shown, 1);
        char s[2] = {char(shown), 0};
        con_put_at(char_col(pos), row(), s, HEX_TYPED_ATTR);
        char hex[3];
        // typed lets at most 254 through, so two digits and the zero fit.
        std::snprintf(hex, sizeof hex, "%02X", c);
        con_put_at(hex_col(pos), row(), hex, HEX_TYPED_ATTR);
        right();
    }
    bool typed(int k)
    {
        // For example -32 becomes 224; -1 becomes 255 and is refused below.
        if (k < 0 && k >= -128)
            k &= 0xFF; // bytes above 127 arrive as signed characters
        if (chars) {
            if (k < 32 || k > 254)
                return false;
            type_char(k);
            return true;
        }
        // Zero has to be kept out, since strchr would match it with the string's terminator.
        if (k < 1 || k > 254)
            return false;
        const char *digits = "0123456789ABCDEF";
        const char *d = std::strchr(digits, ascii_upper(k));
        if (!d || !*d)
            return false;
        type_hex(int(d - digits));
        return true;
    }

    bool key(int k) override
    {
        switch (k) {
        case KC_ESC: return true;
        case KC_ENTER: save = true; return true;
        case KC_TAB: chars = !chars; nibble = 0; return false;
        case KC_HOME: pos -= pos % 16; nibble = 0; return false;
        // On a short last row End stops at the last byte: with 20 bytes and pos 17 it gives 19,
        // not 31.
        case KC_END: pos = std::min(pos - pos % 16 + 15, n - 1); nibble = 0; return false;
        case KC_UP: pos = pos - 16 >= 0 ? pos - 16 : pos; return false;
        // Where no byte lies a row below, the cursor stays.
        case KC_DOWN: pos = pos + 16 < n ? pos + 16 : pos; return false;
        case KC_LEFT: left(); return false;
        case KC_RIGHT: right(); return false;
        default: typed(k); return false;
        }
    }
};

// changed means that nothing was written because the name leads to another file now; failed covers
// opening, size and write errors.
enum class WriteBack { written, changed, failed };

// True when fd is open on the file that read_fd was read from: a file
// renamed over the old name meanwhile is another file.
bool same_file(int fd, int read_fd)
{
    FileStatus now, was;
    // If either file cannot be examined they count as different, and nothing is written.
    if (plat_fstat(fd, now) != 0 || plat_fstat(read_fd, was) != 0)
        return false;
    return now.dev == was.dev && now.ino == was.ino;
}

// Writes the runs of bytes that differ from what was read, nothing else,
// into the file opened for update; the file's length never changes. On a
// short write the runs already written get their old bytes back. Nothing
// is written when the name now holds another file than read_fd.
WriteBack write_changes(const char *path, int read_fd, int64_t at, const std::vector<unsigned char> &now,
                        const std::vector<unsigned char> &was)
{
    if (now == was)
        return WriteBack::written; // nothing to write: a file we may not write is no error then
    int64_t size = 0;
    PlatFd fd;
    if (plat_open_regular(path, true, fd, size) != 0)
        return WriteBack::failed;
    if (!same_file(fd.get(), read_fd))
        return WriteBack::changed;
    int64_t n = int64_t(now.size());
    // A file that became shorter than the page's end is refused, since writing there would
    // lengthen it.
    bool ok = size >= at + n;
    std::vector<std::pair<size_t, size_t>> done;
    for (size_t i = 0; ok && i < now.size();) {
        if (now[i] == was[i]) {
            i++;
            continue;
        }
        size_t j = i;
        // Neighbouring changes go out in one write: from "AABBC" to "AXYBC" it is the two bytes at
        // 1 and 2.
        while (j < now.size() && now[j] != was[j])
            j++;
        ok = plat_write_at(fd.get(), now.data() + i, j - i, at + int64_t(i)) == 0;
        if (ok)
            done.emplace_back(i, j);
        i = j;
    }
    if (!ok)
        for (auto [i, j] : done)
            plat_write_at(fd.get(), was.data() + i, j - i, at + int64_t(i));
    // An error that shows up only on closing also makes the write a failure.
    if (fd.close() != 0)
        ok = false;
    return ok ? WriteBack::written : WriteBack::failed;
}

// The edit until Escape or Enter, and then its write-back. A file that is
// no longer the one read keeps the edit on the page, unwritten, until
// Escape.
WriteBack edit_and_write(PekViewer &v, HexEdit &edit, int read_fd)
{
    for (;;) {
        run_modal(edit);
        // Escape also answers written: there was nothing to do and so nothing to report.
        if (!edit.save)
            return WriteBack::written;
        WriteBack wrote = write_changes(v.file_name.c_text(), read_fd, v.fpos, edit.bytes, edit.orig);
        if (wrote != WriteBack::changed)
            return wrote;
        // Without this a following Escape would look like Enter and try to write again. The edited
        // bytes stay in edit and the loop goes on with them.
        edit.save = false;
        v.status_text("File changed on disk, not written", ALERT_ATTR);
        con_bell();
    }
}

} // namespace

void PekViewer::hex_edit()
{
    int want = rows * 16;
    std::vector<unsigned char> bytes(size_t(std::max(want, 1)));
    int n = 0;
    // Reads may come back short, so they are repeated until the page is full or the file ends.
    while (n < want) {
        int got = read_at(fpos + n, bytes.data() + n, want - n);
        if (got <= 0)
            break;
        n += got;
    }
    if (n == 0) {
        status_text("Nothing to edit or read error...");
        return;
    }
    HexEdit edit(*this, n);
    edit.bytes.assign(bytes.begin(), bytes.begin() + n);
    edit.orig = edit.bytes;
    // The hex page is already on the screen, so only the status line changes.
    edit.warn();
    con_cursor_show();
    if (edit_and_write(*this, edit, fileno(file)) == WriteBack::failed) {
        status_text("Write error (press a key)");
        con_bell();
        // The draw at the end would wipe the message at once, so it waits for a key.
        modal_read_key();
    }
    // The edit may have added or removed line feeds before the mark.
    if (edit.save)
        lf_mark_pos = lf_mark_count = 0;
    con_cursor_hide();
    draw();
}

// ---------------------------------------------------------------- the key table

namespace {

using PekCommand = void (*)(PekViewer &);
struct ModeCommands {
    PekCommand text, hex; // nullptr: the key does nothing in that mode
};
using PekRow = KeyRowOf<ModeCommands>;

// These templates turn a member function into the plain function pointer that the key table holds.
template <void (PekViewer::*Move)()> void move_draw(PekViewer &v)
{
    (v.*Move)();
    v.draw();
}

template <void (PekViewer::*Move)()> void wheel_draw(PekViewer &v)
{
    for (int i = 0; i < MOUSE_WHEEL_ROWS; i++)
        (v.*Move)();
    v.draw();
}

template <void (PekViewer::*Move)()> void page_draw(PekViewer &v)
{
    // A full page of steps, so no row of the old page is repeated.
    for (int i = 0; i < v.rows; i++)
        (v.*Move)();
    v.draw();
}

void home(PekViewer &v)
{
    // The first press goes to the start of the file and keeps the sideways scroll; pressed again
    // there, it resets the scroll too.
    if (v.fpos != 0)
        v.go_home();
    else
        v.col = 0;
    v.draw();
}

template <int Step> void text_left(PekViewer &v)
{
    if (v.col > 0)
        v.col = std::max(0, v.col - Step);
    v.draw();
}

template <int Step> void text_right(PekViewer &v)
{
    // With an 80-byte line and steps of 8 the last allowed step is from 64 to 72.
    if (v.col < v.opt->line_width - 10)
        v.col += Step;
    v.draw();
}

void byte_back(PekViewer &v)
{
    v.fpos = std::max<int64_t>(v.fpos - 1, 0);
    v.draw();
}

void byte_on(PekViewer &v)
{
    if (v.fpos < v.fsize)
        v.fpos++;
    v.draw();
}

void to_hex(PekViewer &v)
{
    v.opt->hex_mode = 1;
    v.draw();
}

void to_text(PekViewer &v)
{
    v.opt->hex_mode = 0;
    // line_up from the first byte of a line would go to the line before; one byte further on it
    // finds the start of the line that holds fpos. In "ab\ncd" position 3 becomes 4 and then 3
    // again.
    v.fpos = std::min(v.fpos + 1, v.fsize);
    v.line_up();
    v.draw();
}

void wrap(PekViewer &v)
{
    PekViewerOptions &o = *v.opt;
    // A width of bsize or more means no wrapping, and apply_size leaves such a width alone when
    // the screen changes.
    o.line_width = o.line_width >= o.bsize ? v.cols : o.bsize;
    v.draw();
    // After the draw, which writes its own status line.
    v.status_text(o.line_width == v.cols ? " Wrap ON" : " Wrap OFF");
}

void backspaces(PekViewer &v)
{
    v.opt->filter_bs = !v.opt->filter_bs;
    v.draw();
    v.status_text(v.opt->filter_bs ? " BackSpace handling ON" : " BackSpace handling OFF");
}

void tabs(PekViewer &v)
{
    v.opt->expand_tabs = !v.opt->expand_tabs;
    v.draw();
    v.status_text(v.opt->expand_tabs ? " TAB expansion ON" : " TAB expansion OFF");
}

template <int PekViewerOptions::*Field> void toggle(PekViewer &v)
{
    v.opt->*Field = !(v.opt->*Field);
    v.draw();
}

void ruler(PekViewer &v)
{
    std::string r;
    for (int i = 0; i < 8; i++)
        r += "---------|";
    // Painted straight over the top row with no state kept, so the next draw removes it.
    con_put_at(1, 1, r.c_str(), v.opt->ch);
}

template <int Table> void transliterate(PekViewer &v)
{
    // The same key again switches the table off, the other key changes to the other table.
    v.xlat = v.xlat == Table ? 0 : Table;
    v.draw();
}

template <int NoCase> void find(PekViewer &v)
{
    v.find_prompt(NoCase);
}

void find_next(PekViewer &v)
{
    v.find_next();
}

void goto_prompt(PekViewer &v)
{
    v.goto_prompt();
}

void help(PekViewer &v)
{
    v.show_help();
}

void edit_text(PekViewer &v)
{
    v.status_text("HexEdit is available only in HEX mode :)");
}

void edit_hex(PekViewer &v)
{
    v.hex_edit();
}

void refresh(PekViewer &v)
{
    v.apply_size();
    con_clear(-1);
    v.draw();
}

constexpr ModeCommands both(PekCommand c)
{
    return {c, c};
}

// Each row is the first and last key of a range and its commands; only the mouse rows span more
// than one key. The leave_keys are tested before this table, so a row for one of them would never
// be reached.
const PekRow viewer_keys[] = {
    {KC_ENTER, KC_ENTER, both(move_draw<&PekViewer::line_down>)},
    {KC_DOWN, KC_DOWN, both(move_draw<&PekViewer::line_down>)},
    {KC_UP, KC_UP, both(move_draw<&PekViewer::line_up>)},
    {' ', ' ', both(page_draw<&PekViewer::line_down>)},
    {KC_PGDN, KC_PGDN, both(page_draw<&PekViewer::line_down>)},
    {'b', 'b', both(page_draw<&PekViewer::line_up>)},
    {'B', 'B', both(page_draw<&PekViewer::line_up>)},
    {KC_PGUP, KC_PGUP, both(page_draw<&PekViewer::line_up>)},
    {'p', 'p', both(home)},
    {'P', 'P', both(home)},
    {KC_HOME, KC_HOME, both(home)},
    {KC_END, KC_END, both(move_draw<&PekViewer::go_end>)},
    {KC_CTRL_E, KC_CTRL_E, both(move_draw<&PekViewer::go_end_fast>)},
    {KC_LEFT, KC_LEFT, {text_left<8>, byte_back}},
    {',', ',', {text_left<8>, byte_back}},
    {'<', '<', {text_left<1>, byte_back}},
    {KC_RIGHT, KC_RIGHT, {text_right<8>, byte_on}},
    {'.', '.', {text_right<8>, byte_on}},
    {'>', '>', {text_right<1>, byte_on}},
    {KC_TAB, KC_TAB, {to_hex, to_text}},
    {'w', 'w', both(wrap)},
    {'W', 'W', both(wrap)},
    {'a', 'a', {backspaces, nullptr}},
    {'A', 'A', {backspaces, nullptr}},
    {'t', 't', {tabs, nullptr}},
    {'T', 'T', {tabs, nullptr}},
    {'o', 'o', {toggle<&PekViewerOptions::show_eol>, nullptr}},
    {'O', 'O', {toggle<&PekViewerOptions::show_eol>, nullptr}},
    {'r', 'r', {ruler, nullptr}},
    {'R', 'R', {ruler, nullptr}},
    {'d', 'd', {nullptr, toggle<&PekViewerOptions::dec_pos>}},
    {'D', 'D', {nullptr, toggle<&PekViewerOptions::dec_pos>}},
    {'g', 'g', both(toggle<&PekViewerOptions::grid>)},
    {'G', 'G', both(toggle<&PekViewerOptions::grid>)},
    {'l', 'l', both(transliterate<1>)},
    {'L', 'L', both(transliterate<2>)},
    {'f', 'f', both(find<1>)},
    {'F', 'F', both(find<1>)},
    {'s', 's', both(find<0>)},
    {'S', 'S', both(find<0>)},
    {'n', 'n', both(find_next)},
    {'N', 'N', both(find_next)},
    {KC_F3, KC_F3, both(find_next)},
    {'+', '+', both(goto_prompt)},
    {'h', 'h', both(help)},
    {'H', 'H', both(help)},
    {KC_ALT_H, KC_ALT_H, both(help)},
    {KC_F1, KC_F1, both(help)},
    {'i', 'i', {edit_text, edit_hex}},
    {'I', 'I', {edit_text, edit_hex}},
    {KC_CTRL_L, KC_CTRL_L, both(refresh)},
    {mouse_first(MOUSE_WHEEL_UP), mouse_last(MOUSE_WHEEL_UP), both(wheel_draw<&PekViewer::line_up>)},
    {mouse_first(MOUSE_WHEEL_DOWN), mouse_last(MOUSE_WHEEL_DOWN), both(wheel_draw<&PekViewer::line_down>)},
};

const int leave_keys[] = {KC_ESC, 'q', '-', KC_BACKSPACE, KC_ALT_X};

struct ViewerScreen : ModalScreen {
    PekViewer &v;
    int result = KC_ESC;
    explicit ViewerScreen(PekViewer &viewer) : v(viewer) {}
    void draw() override
    {
        // Called on every turn of the modal loop, while most commands have painted already; only a
        // raised flag repaints the page.
        if (!v.redraw)
            return;
        v.redraw = false;
        v.draw();
    }
    void relayout() override
    {
        v.apply_size();
        v.redraw = true;
    }
    bool key(int k) override
    {
        if (v.handle_key(k))
            return false;
        // The key that ended the viewer goes back through run, so a caller can act on it.
        result = k;
        return true;
    }
};

} // namespace

int PekViewer::handle_key(int key)
{
    for (int k : leave_keys)
        if (key == k)
            return 0;
    // At most 63 keys, or up to the first zero.
    for (int i = 0; i < 63 && exit_keys[i]; i++)
        if (key == exit_keys[i])
            return 0;
    const PekRow *row = find_key_row(viewer_keys, key);
    if (!row)
        return 1;
    // Chosen by the mode at the time of the key, since a command may switch it.
    PekCommand c = opt->hex_mode ? row->command.hex : row->command.text;
    if (c)
        c(*this);
    return 1;
}

int PekViewer::run()
{
    // Without an open file the caller sees the same answer as after Escape.
    if (!file)
        return KC_ESC;
    con_cursor_hide();
    redraw = true;
    ViewerScreen screen(*this);
    run_modal(screen);
    return screen.result;
}

// ---------------------------------------------------------------- browse_file

namespace {

// Runs the first filter whose mask matches into a new temporary file; its
// name goes to out. False when no filter applies (or none could run).
bool run_view_filter(const char *name, std::string &out)
{
    for (int i = 0; i < view_filters.count(); i++) {
        std::string rec = view_filters[i];
        size_t comma = rec.find(',');
        // An entry is a mask and a command parted by the first comma; one without a comma is
        // passed over.
        if (comma == std::string::npos)
            continue;
        std::string mask = rec.substr(0, comma);
        // The mask is held against the last part of the path, regardless of case. The first match
        // decides, and later entries are not tried.
        if (match_name(mask.c_str(), path_last_part(name), MN_CASEFOLD) != 0)
            continue;
        if (plat_make_temp_file(TEMP_PREFIX, out) != 0)
            return false;
        String cmd = command_with_path(rec.c_str() + comma + 1, name);
        cmd.append(" > ");
        cmd.append(command_word(out.c_str()).c_text());
        run_command(cmd.c_text(), "");
        return true;
    }
    return false;
}

// False when the file cannot be loaded; why says why.
bool view_internal(const char *target, std::string &why)
{
    opt.viewer_opts.cs = PEK_STATUS_ATTR;
    // The viewer works on the shared options themselves, so the mode, the wrapping and the search
    // pattern carry over to the next file.
    PekViewer viewer(&opt.viewer_opts);
    int err;
    if (int got = viewer.open(target, &err); got != 0) {
        // Only for the other failures does err hold a reason; without a buffer open leaves it at
        // 0.
        why = got == 1 ? "no memory for the line buffer" : pek_open_failure(target, err);
        return false;
    }
    viewer.run();
    viewer.close();
    return true;
}

} // namespace

namespace {

// The filter's output goes away however the viewing ends.
struct TempFile {
    std::string path;
    ~TempFile()
    {
        // An empty path means that no temporary file was made.
        if (!path.empty())
            std::remove(path.c_str());
    }
};

} // namespace

void browse_file(const char *name, int no_filters)
{
    // Declared first, so the file is removed only when this function returns, after the viewer has
    // finished with target, which points into its path.
    TempFile temp;
    bool filtered = !no_filters && run_view_filter(name, temp.path);
    const char *target = filtered ? temp.path.c_str() : name;
    bool loaded = true;
    std::string why;
    if (opt.internal_viewer) {
        loaded = view_internal(target, why);
    } else {
        run_command(command_with_path(viewer_cmd.c_text(), target).c_text(), "");
    }
    // The viewer's rows are gone with the redraw; the error stays shown.
    redraw_request = 2;
    // Both lines are cleared before a possible error is put there.
    status_line1("", STATUS_ATTR);
    status_line2("", STATUS_ATTR);
    if (!loaded) {
        status_line1("Error loading file...", STATUS_ATTR);
        // Names the file the user chose, even when a temporary one was being opened.
        status_line2((std::string(name) + ": " + why).c_str(), STATUS_ATTR);
    }
}
