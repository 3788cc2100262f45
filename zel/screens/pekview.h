// PekViewer, the program's own file viewer: a text page and a hex page over
// a file of any size (only one buffer of it is ever held), with searching,
// going to a line or position, and in-place editing of the hex page; and
// browse_file, which views a file through the viewer filters and either
// this viewer or the external viewer command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dkstring.h"
#include "zelopt.h"

class PekViewer {
public:
    explicit PekViewer(PekViewerOptions *options);
    ~PekViewer();
    PekViewer(const PekViewer &) = delete;
    PekViewer &operator=(const PekViewer &) = delete;

    // 0 open, 1 no buffer, 2 the file cannot be opened (also a FIFO, a
    // device, a socket or a directory: nothing that could block or that has
    // no bytes of its own), the system's reason then in *err when err is
    // given.
    int open(const char *name, int *err = nullptr);
    void close();
    // The key that ended the viewer; Escape at once when no file is open.
    int run();

    void line_down();
    void line_up();
    void go_home();
    void go_end();
    void go_end_fast();
    void goto_prompt();
    void find_prompt(int nocase);
    void find_next();
    void show_help();
    void hex_edit();
    void draw();
    // msg on the status row, cut or filled to the width; attr -1 is cs.
    void status_text(const char *msg, int attr = -1);
    // Control bytes to ".", then the chosen transliteration.
    void filter_line(unsigned char *bytes, int length) const;
    // auto_size again, then rows and cols (Ctrl+L and a new terminal size).
    void apply_size();

    // One key of the loop: 0 when it ends the viewer, else 1.
    int handle_key(int key);
    bool has_file() const { return file != nullptr; }

    PekViewerOptions *opt;
    int exit_keys[64];
    String file_name;
    int64_t fpos = 0;
    int64_t fsize = 0;
    int64_t line = 1;
    int64_t last_line = 1;
    int last_line_final = 0;
    int col = 0;
    int rows = 0;
    int cols = 0;
    int xlat = 0;
    bool redraw = false;
    const char *const *help_text;

    // Reads up to n bytes at off into dst (never past the size taken at
    // open); a file that shrank meanwhile lowers fsize and fpos with it.
    int read_at(int64_t off, unsigned char *dst, int n);
    // The longest display line and the most bytes a line step reads:
    // line_width, never more than the buffer.
    int step_width() const;
    // Columns of the hex page's offsets: 8, or as many as the largest
    // offset of the file needs, so that no row of a large file shifts.
    int offset_width() const;
    // Line feeds in [0, pos), for the line number of a found match.
    int64_t lines_before(int64_t pos);

private:
    void draw_text();
    void draw_hex();
    void text_status();
    // One display line from counter (which advances) into out.
    int read_line(int64_t &counter, unsigned char *out);
    // line_down until the target line (-1: the end of the file) or a
    // waiting Escape; false when Escape stopped it.
    bool walk_down(int64_t target);
    bool walk_up(int64_t target);
    bool escape_waiting();
    void walk_progress(const char *what);
    // The start of a walk: the block it reads into, the progress clock
    // reset; false when Escape is waiting already.
    bool walk_begin(std::vector<unsigned char> &block, int lw);
    // The walk has come to at: Escape is looked for and the progress shown;
    // false when the walk is to stop.
    bool walk_report(const char *what, int64_t at);
    void goto_line();
    void goto_pos();
    void sync_size();

    FILE *file = nullptr;
    unsigned char *buf = nullptr;
    int bsize = 0;
    int64_t lf_mark_pos = 0;   // line feeds counted up to here ...
    int64_t lf_mark_count = 0; // ... are this many
    long long last_report_ms = 0;
};

// The hex page row of up to 16 bytes at offset off (n of them present):
// 79 characters, filled with spaces to width.
void hex_row_text(const PekViewer &v, int64_t off, const unsigned char *bytes, int n, char *out,
                  int width);

// Views a file: through the first viewer filter whose mask matches its last
// path part (unless no_filters), in the internal viewer or with viewer_cmd.
void browse_file(const char *name, int no_filters);
