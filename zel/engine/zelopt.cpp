#include "zelopt.h"

#include "clusters.h"
#include "dkstring.h"
#include "dkuti.h"
#include "fatal.h"
#include "regexp.h"
#include "zelhist.h"
#include "zelstate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

Options opt;

String viewer_cmd("less %f");
String editor_cmd("vi %f");
String ext_colors[16];
String path_bookmarks[10];
StringArray archive_masks(16, 16);
StringArray user_externals(32, 16);
StringArray view_filters(16, 16);
StringArray panelizers(16, 16);
TextSplitter trim_tree;
TextSplitter trim_locate;
bool auto_refresh = true;
String config_notice;
bool use_mouse = true;
int mode_column = MODE_COLUMN_ATTRIBUTES;

// ---------------------------------------------------------------- options

const OptionRange option_ranges[] = {
    {&opt.show_mode, 2},
    {&opt.show_owner, 2},
    {&opt.show_group, 2},
    {&opt.show_time, 2},
    {&opt.show_size, 2},
    {&opt.show_type, 2},
    {&opt.time_type, 3},
    {&opt.long_name_view, 2},
    {&opt.tag_mark_type, 7},
    {&opt.use_colors, 2},
    {&opt.use_dir_colors, 2},
    {&opt.show_hidden, 2},
    {&opt.internal_viewer, 2},
    {&opt.internal_editor, 2},
    {&opt.dynamic_scroll, 2},
    {&opt.menu_borders, 2},
    {&opt.auto_tree, 2},
    {&opt.compact_tree, 2},
    {&opt.tree_sizes, 2},
    {&opt.cd_tree, 2},
    {&opt.shell_cls, 2},
    {&opt.lynx_navigation, 2},
    {&opt.mask_auto_expand, 2},
    {&opt.allow_beep, 2},
    {&opt.copy_free_space_check, 2},
    {&opt.auto_mount, 2},
    {&opt.keep_selection, 2},
    {&opt.copy_keep_mode, 2},
    {&opt.show_user_free, 2},
    {&opt.copy_calc_totals, 3},
    {&opt.bytes_freed, 2},
    {nullptr, 0},
};

static void set_block_defaults(PekViewerOptions &v)
{
    v.auto_size = 1;
    v.x1 = v.x2 = v.y1 = v.y2 = -1;
    v.cn = 7;
    v.ch = 23;
    v.cs = 112;
    v.status = 1;
    v.bsize = 4096;
    v.tabsize = 8;
    v.line_width = 4096;
    v.filter_bs = 1;
    v.expand_tabs = 1;
    v.nocase = 1;
}

static void set_block_defaults(PekEditorOptions &e)
{
    e.auto_size = 1;
    e.x1 = e.x2 = e.y1 = e.y2 = -1;
    e.cn = 7;
    e.ch = 23;
    e.cs = 112;
    e.status = 1;
    e.tabsize = 8;
    e.max_line = 4096;
    e.reserved = 1;
    e.insert_mode = 1;
    e.nocase = 1;
}

void set_option_defaults()
{
    std::memset(&opt, 0, sizeof opt);
    opt.sort_order = 'N';
    opt.sort_direction = 'A';
    opt.reserved1 = 1;
    int *on[] = {
        &opt.show_size, &opt.show_time, &opt.show_mode, &opt.show_group, &opt.show_owner,
        &opt.show_type, &opt.time_type, &opt.tree_sizes, &opt.cd_tree, &opt.show_hidden,
        &opt.allow_beep, &opt.use_colors, &opt.use_dir_colors, &opt.copy_free_space_check,
        &opt.copy_calc_totals, &opt.copy_keep_mode, &opt.internal_viewer, &opt.internal_editor,
        &opt.mask_auto_expand, &opt.shell_cls, &opt.show_user_free, &opt.dynamic_scroll,
        &opt.auto_mount, &opt.keep_selection, &opt.bytes_freed,
    };
    for (int *p : on)
        *p = 1;
    set_block_defaults(opt.viewer_opts);
    set_block_defaults(opt.editor_opts);
}

void settle_view_options()
{
    if (opt.sort_order == 'D')
        opt.sort_order = 'T';
    if (!opt.show_mode && !opt.show_owner && !opt.show_group && !opt.show_time &&
        !opt.show_size && !opt.show_type)
        opt.show_type = 1;
}

namespace {

// The int of record r at the place where field lies in opt.
int field_of(const Options &r, const int *field)
{
    size_t at = size_t(reinterpret_cast<const char *>(field) - reinterpret_cast<const char *>(&opt));
    int v;
    std::memcpy(&v, reinterpret_cast<const char *>(&r) + at, sizeof v);
    return v;
}

bool terminated(const char *text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

bool in(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// A record whose check sum is right may still hold values no release wrote
// (another program's file, a hand edit): every field must lie in its range.
bool options_in_range(const Options &r)
{
    if (!std::strchr("NMESTDAOGU", r.sort_order) || r.sort_order == 0)
        return false;
    if (r.sort_direction != 'A' && r.sort_direction != 'D')
        return false;
    for (const OptionRange *it = option_ranges; it->field; ++it)
        if (!in(field_of(r, it->field), 0, it->states - 1))
            return false;
    for (const char *t : r.last_target)
        if (!terminated(t, LAST_TARGET_SIZE))
            return false;
    const PekViewerOptions &v = r.viewer_opts;
    const PekEditorOptions &e = r.editor_opts;
    return terminated(v.pattern, sizeof v.pattern) && terminated(e.pattern, sizeof e.pattern) &&
           terminated(e.pipe_cmd, sizeof e.pipe_cmd) && in(v.tabsize, 1, 255) && in(e.tabsize, 1, 255) &&
           v.bsize > 0 && v.line_width > 0 && e.max_line > 0 && in(v.cn, 0, 255) && in(v.ch, 0, 255) &&
           in(v.cs, 0, 255) && in(e.cn, 0, 255) && in(e.ch, 0, 255) && in(e.cs, 0, 255);
}

} // namespace

bool load_options()
{
    static Options scratch;
    if (load_block(opt_file.c_text(), &scratch, sizeof scratch) != 0)
        return false;
    if (!options_in_range(scratch))
        return false;
    std::memcpy(&opt, &scratch, sizeof opt);
    return true;
}

namespace {

// NO_COLOR turns the colours off for this run only: the value the options
// file holds is what it gets back.
bool colors_off_by_env = false;
int colors_saved = 1;

} // namespace

void apply_no_color()
{
    const char *v = std::getenv("NO_COLOR");
    colors_off_by_env = v && *v && opt.use_colors;
    if (!colors_off_by_env)
        return;
    colors_saved = opt.use_colors;
    opt.use_colors = 0;
}

void save_options()
{
    if (!state_kept)
        return;
    Options saved = opt;
    if (colors_off_by_env && !opt.use_colors)
        saved.use_colors = colors_saved;
    save_block(opt_file.c_text(), &saved, sizeof saved);
    history_save(history_file.c_text());
    find_results_save(find_results_file.c_text());
}

// ---------------------------------------------------------- configuration

namespace {

enum KeywordKind {
    KW_VIEWER, KW_ARCHIVE, KW_EDITOR, KW_BOOKMARK, KW_COLOR, KW_TRIM_TREE, KW_TRIM_LOCATE, KW_AUTO_REFRESH, KW_MOUSE, KW_MODE_COLUMN
};

struct Keyword {
    const char *name;
    KeywordKind kind;
    int slot;
};

const Keyword keywords[] = {
    {"browser", KW_VIEWER, 0},    {"pager", KW_VIEWER, 0},      {"viewer", KW_VIEWER, 0},
    {"archive", KW_ARCHIVE, 0},   {"editor", KW_EDITOR, 0},
    {"bookmark1", KW_BOOKMARK, 1}, {"bookmark2", KW_BOOKMARK, 2}, {"bookmark3", KW_BOOKMARK, 3},
    {"bookmark4", KW_BOOKMARK, 4}, {"bookmark5", KW_BOOKMARK, 5}, {"bookmark6", KW_BOOKMARK, 6},
    {"bookmark7", KW_BOOKMARK, 7}, {"bookmark8", KW_BOOKMARK, 8}, {"bookmark9", KW_BOOKMARK, 9},
    {"cBLUE", KW_COLOR, 1},       {"cGREEN", KW_COLOR, 2},      {"cCYAN", KW_COLOR, 3},
    {"cRED", KW_COLOR, 4},        {"cMAGENTA", KW_COLOR, 5},    {"cYELLOW", KW_COLOR, 6},
    {"cWHITE", KW_COLOR, 7},
    {"chBLACK", KW_COLOR, 8},     {"chBLUE", KW_COLOR, 9},      {"chGREEN", KW_COLOR, 10},
    {"chCYAN", KW_COLOR, 11},     {"chRED", KW_COLOR, 12},      {"chMAGENTA", KW_COLOR, 13},
    {"chYELLOW", KW_COLOR, 14},   {"chWHITE", KW_COLOR, 15},
    {"TrimTree", KW_TRIM_TREE, 0}, {"TrimLocate", KW_TRIM_LOCATE, 0},
    {"AutoRefresh", KW_AUTO_REFRESH, 0},
    {"Mouse", KW_MOUSE, 0},
    {"ModeColumn", KW_MODE_COLUMN, 0},
};

constexpr int MAX_VALUE = 255;
constexpr int MAX_TRIM_VALUE = 1023;
constexpr int LINE_SIZE = 1024;

using Program = Regexp *;

Program re_kw;
Program re_ux;
Program re_pek;
Program re_pan;

Program prepare(const char *pattern)
{
    Program p = regex_compile(pattern);
    DK_ASSERT_TEXT(p != nullptr, "regex_compile");
    return p;
}

void prepare_patterns()
{
    if (re_kw)
        return;
    re_kw = prepare("^[ \t]*([a-zA-Z0-9]+)[ \t]*=[ \t]*(.+)");
    // Every blank has one place to go: the first field keeps its trailing
    // blanks anyway ([^,]* takes them first), and blanks around the key and
    // extension fields belong to the token only when there is one. Patterns
    // that let a field and the blanks beside it share a run make a line that
    // fails late cost every split of every run (hours for one line).
    re_ux = prepare("^[ \t]*u?x[ \t]*=[ \t]*([^,]*),[ \t]*(([^, \t]+)[ \t]*)?,[ \t]*(([^, \t]+)[ \t]*)?,(.*)$");
    re_pek = prepare("^[ \t]*pek[ \t]*=[ \t]*([^, \t]*)[ \t]*,(.*)$");
    re_pan = prepare("^[ \t]*panelize[ \t]*=[ \t]*([^,]*)[ \t]*,(.*)$");
}

String group(Program p, int slot)
{
    char buf[LINE_SIZE];
    regex_group_text(p, slot, buf);
    return String(buf);
}

void to_upper(String &s)
{
    for (int i = 0; i < s.length(); ++i)
        s.set_char(i, char(ascii_upper((unsigned char)s.char_at(i))));
}

// "on" or "off", in any case; anything else keeps the setting and says so.
void switch_value(const char *keyword, String value, bool &setting)
{
    value.trim(" \t");
    if (text_compare_nocase(value.c_text(), "on") == 0 || text_compare_nocase(value.c_text(), "off") == 0) {
        setting = text_compare_nocase(value.c_text(), "on") == 0;
        return;
    }
    // The first value not taken is the one the status line names.
    if (config_notice.length())
        return;
    config_notice.format("%s: %s=%s is not on or off, %s stays %s", CONF_FILE_NAME, keyword, value.c_text(),
                         keyword, setting ? "on" : "off");
}

// A value the column cannot take keeps the column it had, and says so.
void set_mode_column(String value)
{
    value.trim(" \t");
    static const struct {
        const char *name;
        int column;
    } columns[] = {{"attributes", MODE_COLUMN_ATTRIBUTES}, {"unix", MODE_COLUMN_UNIX}};
    for (const auto &c : columns)
        if (text_compare_nocase(value.c_text(), c.name) == 0) {
            mode_column = c.column;
            return;
        }
    if (config_notice.length())
        return;
    config_notice.format("%s: ModeColumn=%s is not unix or attributes", CONF_FILE_NAME, value.c_text());
}

// A keyword line whose keyword is known; false lets the other kinds try it.
bool keyword_line(const char *line)
{
    if (!regex_exec(re_kw, line))
        return false;
    String name = group(re_kw, 1);
    const Keyword *kw = nullptr;
    for (const Keyword &k : keywords)
        if (text_compare_nocase(name.c_text(), k.name) == 0) {
            kw = &k;
            break;
        }
    if (!kw)
        return false;
    String value = group(re_kw, 2);
    bool trim = kw->kind == KW_TRIM_TREE || kw->kind == KW_TRIM_LOCATE;
    // An overlong value is dropped whole: a cut command would run something else.
    if (value.length() > (trim ? MAX_TRIM_VALUE : MAX_VALUE))
        return true;
    switch (kw->kind) {
    case KW_VIEWER: viewer_cmd = value; break;
    case KW_ARCHIVE: archive_masks.append(value.c_text()); break;
    case KW_EDITOR: editor_cmd = value; break;
    case KW_BOOKMARK: path_bookmarks[kw->slot] = value; break;
    case KW_COLOR: ext_colors[kw->slot] = value; break;
    case KW_TRIM_TREE: trim_tree.split(value.c_text()); break;
    case KW_TRIM_LOCATE: trim_locate.split(value.c_text()); break;
    case KW_AUTO_REFRESH: switch_value(kw->name, value, auto_refresh); break;
    case KW_MOUSE: switch_value(kw->name, value, use_mouse); break;
    case KW_MODE_COLUMN: set_mode_column(value); break;
    }
    return true;
}

bool user_external_line(const char *line)
{
    if (!regex_exec(re_ux, line))
        return false;
    // Slots 2 and 4 hold a token with its trailing blanks, 3 and 5 the token.
    String exts = group(re_ux, 5);
    if (exts.char_at(-1) != '.')
        exts.append(".");
    String rec = group(re_ux, 1) + "," + group(re_ux, 3) + "," + exts + "," + group(re_ux, 6);
    user_externals.append(rec.c_text());
    return true;
}

bool viewer_filter_line(const char *line)
{
    if (!regex_exec(re_pek, line))
        return false;
    String rec = group(re_pek, 1) + "," + group(re_pek, 2);
    view_filters.append(rec.c_text());
    return true;
}

bool panelizer_line(const char *line)
{
    if (!regex_exec(re_pan, line))
        return false;
    String rec = group(re_pan, 1) + "," + group(re_pan, 2);
    panelizers.append(rec.c_text());
    return true;
}

void parse_config_line(char *line)
{
    if (line[0] == '#' || line[0] == ';')
        return;
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = 0;
    char *p = line + std::strspn(line, "\r\n");
    if (!*p)
        return;
    if (keyword_line(p) || user_external_line(p) || viewer_filter_line(p))
        return;
    panelizer_line(p);
}

void read_config_file(const char *path)
{
    FILE *f = std::fopen(path, "r");
    if (!f)
        return;
    // Room for a full line plus its "\r\n" and the terminating zero.
    char line[LINE_SIZE + 2];
    bool overlong = false;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        bool complete = n > 0 && line[n - 1] == '\n';
        // The tail of a line longer than the buffer must not be read as a line
        // of its own; the whole line is outside the format and skipped.
        if (overlong || (!complete && !std::feof(f))) {
            overlong = !complete;
            continue;
        }
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = 0;
        config_line(line);
    }
    std::fclose(f);
}

// An empty variable counts as unset: " %f" would run the file itself.
static const char *env_value(const char *var)
{
    const char *v = std::getenv(var);
    return v && *v ? v : nullptr;
}

void env_command(String &target, const char *var)
{
    const char *v = env_value(var);
    if (!v)
        return;
    target = String(v) + " %f";
}

// ------------------------------------------------------------ dir colours

// PC colour n is shown as terminal colour map[n]; the map is its own inverse.
const int terminal_to_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC colour nearest to a colour given by its components (0..255), over
// the 16 colours as a VGA card shows them.
int nearest_pc_colour(int r, int g, int b)
{
    static const int pc[16][3] = {
        {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    };
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 16; i++) {
        long dr = r - pc[i][0], dg = g - pc[i][1], db = b - pc[i][2];
        long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d)
            best = i, best_d = d;
    }
    return best;
}

// The components of colour n of the 256-colour palette (16 and up: the
// 6x6x6 cube, then 24 greys).
void indexed_rgb(long n, int &r, int &g, int &b)
{
    if (n >= 232) {
        r = g = b = int(8 + (n - 232) * 10);
        return;
    }
    static const int level[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    r = level[n / 36], g = level[(n / 6) % 6], b = level[n % 6];
}

// The PC colour of an SGR parameter list such as "01;31", or -1 without one.
// 256-colour and true-colour codes take the nearest of the 16.
int sgr_foreground(const char *codes)
{
    int fg = -1;
    bool bold = false;
    const char *p = codes;
    while (*p) {
        char *end;
        long v = std::strtol(p, &end, 10);
        if (end == p)
            return -1;
        if (v == 1)
            bold = true;
        else if (v >= 30 && v <= 37)
            fg = terminal_to_pc[v - 30];
        else if (v >= 90 && v <= 97)
            fg = terminal_to_pc[v - 90] + 8;
        else if (v == 38 || v == 48) {
            int colour = -1;
            if (*end == ';' && end[1] == '5' && end[2] == ';') {
                long n = std::strtol(end + 3, &end, 10);
                if (n >= 0 && n < 16) {
                    colour = terminal_to_pc[n % 8] + (n >= 8 ? 8 : 0);
                } else if (n >= 16 && n < 256) {
                    int r, g, b;
                    indexed_rgb(n, r, g, b);
                    colour = nearest_pc_colour(r, g, b);
                }
            } else if (*end == ';' && end[1] == '2' && end[2] == ';') {
                long c[3] = {-1, -1, -1};
                for (int i = 0; i < 3 && *end == ';'; ++i)
                    c[i] = std::strtol(end + (i == 0 ? 3 : 1), &end, 10);
                if (c[0] >= 0 && c[0] < 256 && c[1] >= 0 && c[1] < 256 && c[2] >= 0 && c[2] < 256)
                    colour = nearest_pc_colour(int(c[0]), int(c[1]), int(c[2]));
            }
            if (v == 38 && colour >= 0)
                fg = colour;
        }
        if (*end != ';' && *end != 0)
            return -1;
        p = *end ? end + 1 : end;
    }
    if (fg < 0)
        return -1;
    if (bold && fg < 8)
        fg += 8;
    return fg;
}

bool key_listed(const String &key)
{
    for (const String &s : ext_colors)
        if (std::strstr(s.c_text(), key.c_text()))
            return true;
    return false;
}

// One pattern and its codes: "*.tar" "01;31", or "ex" for executables.
void add_color_key(const char *pattern, const char *codes)
{
    // The type keys of LS_COLORS and the entry keys they colour.
    static const struct {
        const char *type;
        const char *key;
    } types[] = {
        {"ex", ".**."}, {"di", ".[]."}, {"ln", ".->."}, {"or", ".OR."}, {"pi", ".()."},
        {"so", ".SO."}, {"bd", ".==."}, {"cd", ".++."}, {"su", ".SU."}, {"sg", ".SG."},
        {"tw", ".TW."}, {"ow", ".OW."},
    };
    String key;
    for (const auto &t : types)
        if (std::strcmp(pattern, t.type) == 0)
            key = t.key;
    if (key.length() == 0 && text_compare_nocase(pattern, "EXEC") == 0) {
        key = ".**.";
    } else if (key.length() == 0) {
        const char *ext = pattern[0] == '*' ? pattern + 1 : pattern;
        if (ext[0] != '.' || !ext[1] || std::strpbrk(ext + 1, ".*?[]\\/"))
            return;
        key = String(ext) + ".";
        to_upper(key);
    }
    int fg = sgr_foreground(codes);
    // Black would vanish on the list's black background.
    if (fg <= 0 || key_listed(key))
        return;
    String &slot = ext_colors[fg];
    if (slot.length() == 0 || slot.char_at(-1) != '.')
        slot.append(key.c_text());
    else
        slot.append(key.c_text() + 1);
}

void load_system_colors()
{
    const char *ls = std::getenv("LS_COLORS");
    if (ls)
        add_ls_colors(ls);
    else
        add_dir_colors_file("/etc/DIR_COLORS");
}

}  // namespace

void config_line(const char *line)
{
    char copy[LINE_SIZE];
    size_t n = std::strlen(line);
    if (n >= LINE_SIZE)
        return;
    std::memcpy(copy, line, n + 1);
    prepare_patterns();
    parse_config_line(copy);
}

void add_ls_colors(const char *colors)
{
    String copy(colors);
    char *text = const_cast<char *>(copy.c_text());
    for (char *item = std::strtok(text, ":"); item; item = std::strtok(nullptr, ":")) {
        char *eq = std::strchr(item, '=');
        if (!eq)
            continue;
        *eq = 0;
        add_color_key(item, eq + 1);
    }
}

void add_dir_colors_file(const char *path)
{
    FILE *f = std::fopen(path, "r");
    if (!f)
        return;
    char line[LINE_SIZE];
    while (std::fgets(line, sizeof line, f)) {
        char *hash = std::strchr(line, '#');
        if (hash)
            *hash = 0;
        char *pattern = std::strtok(line, " \t\r\n");
        char *codes = pattern ? std::strtok(nullptr, " \t\r\n") : nullptr;
        if (codes)
            add_color_key(pattern, codes);
    }
    std::fclose(f);
}

bool load_config()
{
    user_externals.destroy_all();
    line_history.destroy_all();
    view_filters.destroy_all();
    panelizers.destroy_all();
    archive_masks.destroy_all();

    set_option_defaults();
    auto_refresh = true;
    config_notice.assign("");
    bool loaded = !state_kept || load_options();
    settle_view_options();

    if (state_kept) {
        history_load(history_file.c_text());
        find_results_load(find_results_file.c_text());
    }

    env_command(editor_cmd, "EDITOR");
    if (env_value("PAGER"))
        env_command(viewer_cmd, "PAGER");
    else if (env_value("BROWSER"))
        env_command(viewer_cmd, "BROWSER");
    else
        env_command(viewer_cmd, "VIEWER");

    use_mouse = true;
    prepare_patterns();
    mode_column = MODE_COLUMN_ATTRIBUTES;
    config_notice.assign("");
    read_config_file(conf_file.c_text());

    for (String &s : ext_colors)
        to_upper(s);
    if (opt.use_dir_colors)
        load_system_colors();
    apply_no_color();
    return loaded;
}

int key_from_name(const char *name)
{
    if (!std::strcmp(name, "IC") || !std::strcmp(name, "INS") || !std::strcmp(name, "INSERT"))
        return 1082;
    if (!std::strcmp(name, "ENTER") || !std::strcmp(name, "RETURN"))
        return 13;
    if (!regex_test("[\\@\\^\\#]?[fF][01234567890]+", name))
        return 0;
    long base, n;
    switch (name[0]) {
    case 'F':
    case 'f': base = 1058, n = std::strtol(name + 1, nullptr, 10); break;
    case '#': base = 1083, n = std::strtol(name + 2, nullptr, 10); break;
    case '^': base = 1093, n = std::strtol(name + 2, nullptr, 10); break;
    case '@': base = 1103, n = std::strtol(name + 2, nullptr, 10); break;
    default: return 0;
    }
    // A number too large for a key code is no key at all (and must not overflow).
    if (n < 0 || n > 100000)
        return 0;
    return int(base + n);
}
