#include "zelopt.h"
#include "zeloptmenu.h"
#include "scroll.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dkuti.h"
#include "fnmatch.h"
#include "fixture.h"
#include "program_state.h"
#include "scroll.h"
#include "screen.h"
#include "zel.h"
#include "zeluti.h"
#include "zelview.h"
#include "zelreport.h"
#include "zelhist.h"

namespace fs = std::filesystem;

namespace {

// The defaults as the file format fixes them, written out by offset so that
// a field moved or a default changed in the record shows up here.
std::vector<unsigned char> expected_default_image()
{
    std::vector<unsigned char> img(OPT_RECORD_SIZE, 0);
    auto put = [&](int off, int v) { std::memcpy(&img[off], &v, 4); };
    put(0, 'N');
    put(4, 'A');
    put(8, 1);
    const int ones[] = {6668, 6672, 6676, 6680, 6684, 6688, 6692, 6708, 6712, 6716, 6720, 6724, 6728,
                        6732, 6736, 6740, 6748, 6752, 6756, 6760, 6768, 6780, 6784, 6788, 6792};
    for (int off : ones)
        put(off, 1);
    const int v = 6796;
    const int viewer[][2] = {{0, 1},  {4, -1},    {8, -1},  {12, -1},   {16, -1}, {20, 7},
                             {24, 23}, {28, 112}, {32, 1},  {36, 4096}, {40, 8},  {44, 4096},
                             {48, 1},  {52, 1},   {204, 1}};
    for (auto &f : viewer)
        put(v + f[0], f[1]);
    const int e = 7004;
    const int editor[][2] = {{0, 1},  {4, -1},    {8, -1}, {12, -1}, {16, -1},  {20, 7}, {24, 23},
                             {28, 112}, {32, 1},  {36, 8}, {40, 4096}, {44, 1}, {52, 1}, {188, 1}};
    for (auto &f : editor)
        put(e + f[0], f[1]);
    return img;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A fresh state directory with the state file names pointing into it; the
// environment variables the reader looks at are cleared for the test.
class ConfigTest : public ::testing::Test {
protected:
    // A space and a "%" in the path: commands built from it must still work.
    ScratchDir scratch{"zel opt%-"};
    std::string dir = scratch.path() + "/";

    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        ASSERT_TRUE(scratch.made());
        opt_file = (dir + "zel.opt").c_str();
        conf_file = (dir + "zel.cfg").c_str();
        state_dir = dir.c_str();
        state_kept = true;
        history_file = (dir + "zel.hst").c_str();
        find_results_file = (dir + "zel.ffr").c_str();
        for (const char *var : {"EDITOR", "PAGER", "BROWSER", "VIEWER", "LS_COLORS"})
            unsetenv(var);
        start_screen(80, 25);
    }

    void TearDown() override { con_close(); }


    void config(const std::string &text) { write_file(dir + "zel.cfg", text); }

    std::vector<std::string> list(const StringArray &a)
    {
        std::vector<std::string> out;
        for (int i = 0; i < a.count(); ++i)
            out.push_back(a.get(i));
        return out;
    }

    // A valid zel.opt so that load_config does not warn.
    void valid_opt_file()
    {
        set_option_defaults();
        save_options();
    }
};

}  // namespace

// ------------------------------------------------------------ the record

TEST(OptionsRecord, DefaultsMatchTheFileLayoutByteForByte)
{
    std::memset(&opt, 0x5a, sizeof opt);
    set_option_defaults();
    auto img = expected_default_image();
    const unsigned char *raw = reinterpret_cast<const unsigned char *>(&opt);
    for (int i = 0; i < OPT_RECORD_SIZE; ++i)
        ASSERT_EQ(raw[i], img[i]) << "byte " << i;
    EXPECT_EQ(opt.time_type, 1);
    EXPECT_EQ(opt.viewer_opts.tabsize, 8);
    EXPECT_EQ(opt.editor_opts.max_line, 4096);
}

TEST(OptionsRecord, CrcOfAbcIsTheCheckValue)
{
    EXPECT_EQ(crc32_buffer(reinterpret_cast<const unsigned char *>("abc"), 3), 0x352441C2u);
}

// ------------------------------------------------------------ zel.opt

TEST_F(ConfigTest, OptionsFileRoundTripAndFirstStart)
{
    load_config_or_warn();
    EXPECT_EQ(trimmed(screen_row(24)), "warning: bad zel.options file, loading defaults...");
    EXPECT_FALSE(fs::exists(dir + "zel.opt"));

    opt.time_type = 2;
    opt.sort_order = 'S';
    std::strcpy(opt.last_target[1], "/srv/moved/");
    std::strcpy(opt.editor_opts.pipe_cmd, "sort");
    history_add(120, "make");
    save_options();

    std::string data = read_file(dir + "zel.opt");
    ASSERT_EQ(data.size(), 7328u);
    uint32_t crc = crc32_buffer(reinterpret_cast<const unsigned char *>(data.data()), 7324);
    uint32_t stored;
    std::memcpy(&stored, data.data() + 7324, 4);
    EXPECT_EQ(stored, crc);
    EXPECT_NE(read_file(dir + "zel.hst").find("     120,make\n"), std::string::npos);

    set_option_defaults();
    con_clear();
    load_config_or_warn();
    EXPECT_EQ(screen_row(24).find("warning"), std::string::npos);
    EXPECT_EQ(opt.time_type, 2);
    EXPECT_EQ(opt.sort_order, 'S');
    EXPECT_STREQ(opt.last_target[1], "/srv/moved/");
    EXPECT_STREQ(opt.editor_opts.pipe_cmd, "sort");
    EXPECT_EQ(history_get(120, 0), std::string("make"));
}

TEST_F(ConfigTest, DamagedShortAndExtendedOptionFiles)
{
    set_option_defaults();
    opt.show_owner = 0;
    save_options();
    const std::string good = read_file(dir + "zel.opt");

    struct Case {
        const char *what;
        std::string data;
        bool loads;
    };
    std::string flipped = good;
    flipped[6684] ^= 0x01;
    std::string bad_crc = good;
    bad_crc[7327] ^= 0x80;
    const Case cases[] = {
        {"one record byte changed", flipped, false},
        {"crc changed", bad_crc, false},
        {"one byte short", good.substr(0, 7327), false},
        {"record only", good.substr(0, 7324), false},
        {"empty", "", false},
        {"bytes appended", good + "trailing junk", true},
    };
    for (const Case &c : cases) {
        write_file(dir + "zel.opt", c.data);
        set_option_defaults();
        opt.show_owner = 7;
        EXPECT_EQ(load_options(), c.loads) << c.what;
        EXPECT_EQ(opt.show_owner, c.loads ? 0 : 7) << c.what;
    }

    write_file(dir + "zel.opt", flipped);
    load_config_or_warn();
    EXPECT_EQ(opt.show_owner, 1);
    EXPECT_EQ(trimmed(screen_row(24)), "warning: bad zel.options file, loading defaults...");
}

// ------------------------------------------------------------ zel.cfg

TEST_F(ConfigTest, KeywordLines)
{
    valid_opt_file();
    struct Case {
        const char *line;
        std::function<std::string()> got;
        const char *want;
    };
    const Case cases[] = {
        {"Editor=vi %f", [] { return std::string(editor_cmd.c_text()); }, "vi %f"},
        {"EDITOR=vi %f", [] { return std::string(editor_cmd.c_text()); }, "vi %f"},
        {"   viewer  =  less %f", [] { return std::string(viewer_cmd.c_text()); }, "less %f"},
        {"pager=most %f  ", [] { return std::string(viewer_cmd.c_text()); }, "most %f  "},
        {"BROWSER=lynx %F", [] { return std::string(viewer_cmd.c_text()); }, "lynx %F"},
        {"bookmark3=/srv/", [] { return std::string(path_bookmarks[3].c_text()); }, "/srv/"},
        {"BookMark9=/opt/", [] { return std::string(path_bookmarks[9].c_text()); }, "/opt/"},
        {"cRED=.zip.arj.", [] { return std::string(ext_colors[4].c_text()); }, ".ZIP.ARJ."},
        {"chBLACK=.bak.", [] { return std::string(ext_colors[8].c_text()); }, ".BAK."},
        {"CHwhite=.txt.", [] { return std::string(ext_colors[15].c_text()); }, ".TXT."},
        {"cblue=.c.", [] { return std::string(ext_colors[1].c_text()); }, ".C."},
    };
    for (const Case &c : cases) {
        config(std::string(c.line) + "\n");
        load_config();
        EXPECT_EQ(c.got(), c.want) << c.line;
    }
    // chBLACK went to slot 8 and left the white slot as it was.
    EXPECT_EQ(std::string(ext_colors[7].c_text()), "");
}

// AutoRefresh takes on or off in any case; any other value keeps what was
// set before and names itself in config_notice. Every load starts from on.
TEST_F(ConfigTest, AutoRefreshOnOrOff)
{
    valid_opt_file();
    struct Case {
        const char *text;
        bool on;
        const char *notice;
    };
    const Case cases[] = {
        {"", true, ""},
        {"AutoRefresh=off\n", false, ""},
        {"autorefresh = OFF \n", false, ""},
        {"AutoRefresh=off\nAutoRefresh=On\n", true, ""},
        {"AutoRefresh=maybe\n", true, "zel.cfg: AutoRefresh=maybe is not on or off, AutoRefresh stays on"},
        {"AutoRefresh=off\nAUTOREFRESH=0\n", false, "zel.cfg: AutoRefresh=0 is not on or off, AutoRefresh stays off"},
    };
    for (const Case &c : cases) {
        config(c.text);
        load_config();
        EXPECT_EQ(auto_refresh, c.on) << c.text;
        EXPECT_STREQ(config_notice.c_text(), c.notice) << c.text;
    }
}

// The notice is shown on status line two when the file is read, also after
// editing it with V.
TEST_F(ConfigTest, AutoRefreshNoticeOnTheStatusLine)
{
    valid_opt_file();
    config("AutoRefresh=maybe\n");
    load_config_or_warn();
    EXPECT_EQ(trimmed(screen_row(25)), "zel.cfg: AutoRefresh=maybe is not on or off, AutoRefresh stays on");
    opt.internal_editor = 0;
    editor_cmd = "printf 'AutoRefresh=sometimes\\n' > %f";
    edit_config();
    EXPECT_EQ(trimmed(screen_row(25)), "zel.cfg: AutoRefresh=sometimes is not on or off, AutoRefresh stays on");
    editor_cmd = "printf 'AutoRefresh=off\\n' > %f";
    edit_config();
    EXPECT_EQ(trimmed(screen_row(25)), "");
    EXPECT_FALSE(auto_refresh);
    auto_refresh = true;
}

TEST_F(ConfigTest, MouseKeywordTurnsTheMouseOnAndOff)
{
    valid_opt_file();
    struct Case {
        const char *text;
        bool on;
        const char *warning; // on status line two
    };
    const Case cases[] = {
        {"", true, ""},
        {"Mouse=off\n", false, ""},
        {"mouse = OFF \t\n", false, ""},
        {"Mouse=off\nMOUSE=On\n", true, ""},
        {"Mouse=maybe\n", true, "zel.cfg: Mouse=maybe is not on or off, Mouse stays on"},
        {"Mouse=off\nMouse=1\nMouse=no\n", false, "zel.cfg: Mouse=1 is not on or off, Mouse stays off"},
    };
    for (const Case &c : cases) {
        start_screen(80, 25);
        con_mouse(!c.on);
        config(c.text);
        load_config_or_warn();
        EXPECT_EQ(use_mouse, c.on) << c.text;
        EXPECT_EQ(screen().mouse_on(), c.on) << c.text;
        EXPECT_EQ(trimmed(screen_row(25)), c.warning) << c.text;
        EXPECT_STREQ(config_notice.c_text(), c.warning) << c.text;
    }
}

// ModeColumn takes unix or attributes in any case; another value keeps the
// column as it was and is said on status line 2; without the line the
// column is the attribute string again.
TEST_F(ConfigTest, ModeColumnKeyword)
{
    valid_opt_file();
    struct Case {
        const char *text;
        int column;
        const char *notice;
    } cases[] = {
        {"ModeColumn=unix\n", MODE_COLUMN_UNIX, ""},
        {"  modecolumn = UNIX  \n", MODE_COLUMN_UNIX, ""},
        {"ModeColumn=unix\nModeColumn=Attributes\n", MODE_COLUMN_ATTRIBUTES, ""},
        {"ModeColumn=unix\nModeColumn=octal\n", MODE_COLUMN_UNIX,
         "zel.cfg: ModeColumn=octal is not unix or attributes"},
        {"editor=vi %f\n", MODE_COLUMN_ATTRIBUTES, ""},
    };
    for (const Case &c : cases) {
        mode_column = MODE_COLUMN_UNIX;
        config(c.text);
        startup_notice.assign("");
        load_config_or_warn();
        EXPECT_EQ(mode_column, c.column) << c.text;
        EXPECT_STREQ(config_notice.c_text(), c.notice) << c.text;
        EXPECT_EQ(trimmed(screen_row(25)), c.notice) << c.text;
        EXPECT_STREQ(startup_notice.c_text(), c.notice) << c.text;
        status_line2("", 15);
    }
}

TEST_F(ConfigTest, RecordListsCommentsAndIgnoredLines)
{
    valid_opt_file();
    config("# x=Hidden,F1,txt,rm %f\n"
           "; pek=*.z,zcat %f\n"
           "\r\n"
           "\n"
           "x=a,b,c\n"
           "x=Edit,F4,txt,vi %f\n"
           "  ux = Count , ^F5 , .c.h. ,wc -l %f, more\r\n"
           "X=Upper,F6,txt,no\n"
           "pek=*.gz,gzip -dc %f\n"
           "panelize=recent,find . -mtime -1\n"
           "archive=*.zip\n"
           "ARCHIVE=*.tar.gz\n"
           "nonsense=value\n"
           "no equals sign\n"
           "TrimTree=/proc, /sys;/dev\t/run\n");
    load_config();
    EXPECT_EQ(list(user_externals),
              (std::vector<std::string>{"Edit,F4,txt.,vi %f", "Count ,^F5,.c.h.,wc -l %f, more"}));
    EXPECT_EQ(list(view_filters), (std::vector<std::string>{"*.gz,gzip -dc %f"}));
    EXPECT_EQ(list(panelizers), (std::vector<std::string>{"recent,find . -mtime -1"}));
    EXPECT_EQ(list(archive_masks), (std::vector<std::string>{"*.zip", "*.tar.gz"}));
    ASSERT_EQ(trim_tree.count(), 4);
    EXPECT_STREQ(trim_tree.token(0), "/proc");
    EXPECT_STREQ(trim_tree.token(3), "/run");

    // Read again after an edit: the lists are rebuilt, the removed external is gone.
    config("x=Edit,F4,txt,vi %f\n");
    load_config();
    EXPECT_EQ(list(user_externals), (std::vector<std::string>{"Edit,F4,txt.,vi %f"}));
    EXPECT_EQ(view_filters.count(), 0);
    EXPECT_EQ(panelizers.count(), 0);
    EXPECT_EQ(archive_masks.count(), 0);
}

// Blank runs that the pattern could share out between a field and the blanks
// around it in many ways: a line that is no user external must still be
// turned down at once (it once took hours), and a real one keeps its fields.
TEST_F(ConfigTest, UserExternalLinesWithLongBlankRuns)
{
    valid_opt_file();
    const std::string wide(300, ' '), blanks(150, ' ');
    config("x=" + wide + "," + wide + "," + wide + "two words,\n"
           "x=" + blanks + "Title" + blanks + "," + blanks + "F1" + blanks + "," + blanks +
           ".c." + blanks + ",cmd\n");
    load_config();
    EXPECT_EQ(list(user_externals), (std::vector<std::string>{"Title" + blanks + ",F1,.c.,cmd"}));
}

TEST_F(ConfigTest, EditConfigRunsTheEditorOnTheFileAndReloads)
{
    valid_opt_file();
    config("x=Old,F1,.c.,ls\n");
    load_config();
    ASSERT_EQ(user_externals.count(), 1);
    opt.sort_order = 'T';
    opt.internal_editor = 0; // the external editor command
    editor_cmd = "printf 'x=New,F2,.h.,ls\\n' > %f";
    edit_config();
    EXPECT_EQ(list(user_externals), (std::vector<std::string>{"New,F2,.h.,ls"}));
    EXPECT_EQ(opt.sort_order, 'T');  // saved before the reload, read back
    EXPECT_EQ(redraw_request, 2);
}

// A value the file cannot take, written in the editor, is said after V,
// and a value it takes shows in the rows drawn next.
TEST_F(ConfigTest, EditConfigSaysWhatItCouldNotTake)
{
    valid_opt_file();
    config("");
    load_config();
    opt.internal_editor = 0;
    editor_cmd = "printf 'ModeColumn=rwx\\n' > %f";
    edit_config();
    EXPECT_EQ(trimmed(screen_row(25)), "zel.cfg: ModeColumn=rwx is not unix or attributes");

    FileStatus st;
    st.mode = MODE_REG | 0640;
    OwnedEntry e(FileEntry::make("f", &st, 0));
    EXPECT_EQ(std::string(entry_view(&*e)).substr(0, 11), "---------- ");
    editor_cmd = "printf 'ModeColumn=unix\\n' > %f";
    edit_config();
    EXPECT_EQ(trimmed(screen_row(25)), "");
    EXPECT_EQ(std::string(entry_view(&*e)).substr(0, 11), "-rw-r----- ");
}

// Without a file of the user's own, V edits a copy of the shared file in
// use, made in the state directory; the shared one stays as it was.
TEST_F(ConfigTest, EditConfigMakesTheUsersOwnCopyFirst)
{
    valid_opt_file();
    std::string shared = dir + "shared/zel.cfg";
    fs::create_directory(dir + "shared");
    write_file(shared, "x=Old,F1,.c.,ls\n");
    conf_file = shared.c_str();
    load_config();
    ASSERT_EQ(user_externals.count(), 1);
    opt.internal_editor = 0;
    editor_cmd = "printf 'x=New,F2,.h.,ls\\n' >> %f";
    edit_config();
    EXPECT_EQ(read_file(shared), "x=Old,F1,.c.,ls\n");
    EXPECT_EQ(read_file(dir + "zel.cfg"), "x=Old,F1,.c.,ls\nx=New,F2,.h.,ls\n");
    EXPECT_EQ(std::string(conf_file.c_text()), dir + "zel.cfg");
    EXPECT_EQ(user_externals.count(), 2);
}

TEST_F(ConfigTest, OverlongLinesAndValuesAreSkipped)
{
    valid_opt_file();
    std::string long_value(300, 'v');
    std::string long_line = "x=t,F1,." + std::string(1100, 'e') + ".,echo tail\n";
    config("viewer=" + long_value + "\n" + long_line + "editor=ed %f\n");
    viewer_cmd = "keep %f";
    load_config();
    EXPECT_EQ(std::string(viewer_cmd.c_text()), "keep %f");
    EXPECT_EQ(user_externals.count(), 0);
    EXPECT_EQ(std::string(editor_cmd.c_text()), "ed %f");
}

// A line may hold 1023 characters before its line end; one more and it is skipped.
TEST_F(ConfigTest, LineLengthLimit)
{
    valid_opt_file();
    struct Case {
        int length;
        const char *end;
        bool read;
    };
    const Case cases[] = {{1023, "\n", true}, {1023, "\r\n", true}, {1023, "", true},
                          {1024, "\n", false}, {1024, "\r\n", false}};
    for (const Case &c : cases) {
        std::string value = '/' + std::string(size_t(c.length) - 12, 'p');
        config("TrimLocate=" + value + c.end + (*c.end ? "editor=ed %f\n" : ""));
        trim_locate.split("");
        editor_cmd = "";
        load_config();
        EXPECT_EQ(trim_locate.count(), c.read ? 1 : 0) << c.length << " " << std::strlen(c.end);
        if (c.read && trim_locate.count() == 1) {
            EXPECT_EQ(std::string(trim_locate.token(0)), value);
        }
        if (*c.end) {
            EXPECT_EQ(std::string(editor_cmd.c_text()), "ed %f") << c.length;
        }
    }
}

TEST_F(ConfigTest, EnvironmentThenFile)
{
    valid_opt_file();
    config("");
    setenv("VIEWER", "view", 1);
    setenv("PAGER", "less", 1);
    setenv("EDITOR", "nano", 1);
    load_config();
    EXPECT_EQ(std::string(viewer_cmd.c_text()), "less %f");
    EXPECT_EQ(std::string(editor_cmd.c_text()), "nano %f");

    unsetenv("PAGER");
    load_config();
    EXPECT_EQ(std::string(viewer_cmd.c_text()), "view %f");

    // Set but empty counts as unset, never as a command of its own.
    setenv("PAGER", "", 1);
    setenv("EDITOR", "", 1);
    load_config();
    EXPECT_EQ(std::string(viewer_cmd.c_text()), "view %f");
    EXPECT_NE(std::string(editor_cmd.c_text()), " %f");
    unsetenv("PAGER");

    config("viewer=most %f\n");
    load_config();
    EXPECT_EQ(std::string(viewer_cmd.c_text()), "most %f");
    unsetenv("VIEWER");
    unsetenv("EDITOR");
}

TEST(KeyNames, EveryForm)
{
    const std::pair<const char *, int> cases[] = {
        {"F1", 1059},  {"f1", 1059},  {"F10", 1068}, {"#F1", 1084}, {"#f10", 1093}, {"^F2", 1095},
        {"@F3", 1106}, {"INS", 1082}, {"IC", 1082},  {"INSERT", 1082}, {"ENTER", 13}, {"RETURN", 13},
        {"ins", 0},    {"enter", 0},  {"menu", 0},   {"F", 0},      {"xF1", 0},     {"", 0},
        {"F99", 1157}, {"F99999999999", 0}, {"@F2147483647", 0},
    };
    for (auto &[name, code] : cases)
        EXPECT_EQ(key_from_name(name), code) << name;
}

// ------------------------------------------------------------ dir colours

TEST_F(ConfigTest, LsColorsMappingAndPrecedence)
{
    valid_opt_file();
    config("cRED=.zip.\n");
    setenv("LS_COLORS",
           "rs=0:di=01;34:ex=01;32:*.tar=01;31:*.zip=01;35:*.jpg=35:*.JPG=01;33:"
           "*.c=34:*.h=36:*.log=33:*.png=38;5;13:*.nofg=01:*.tar.gz=01;31:*~=00;90:"
           "*.md=93:*.blk=30",
           1);
    load_config();
    EXPECT_EQ(std::string(ext_colors[4].c_text()), ".ZIP.");   // the file wins over *.zip
    EXPECT_EQ(std::string(ext_colors[12].c_text()), ".TAR.");  // bold red
    EXPECT_EQ(std::string(ext_colors[10].c_text()), ".**.");   // bold green executables
    EXPECT_EQ(std::string(ext_colors[5].c_text()), ".JPG.");   // magenta; *.JPG then already listed
    EXPECT_EQ(std::string(ext_colors[1].c_text()), ".C.");     // ANSI blue is PC blue 1
    EXPECT_EQ(std::string(ext_colors[3].c_text()), ".H.");     // ANSI cyan is PC cyan 3
    EXPECT_EQ(std::string(ext_colors[6].c_text()), ".LOG.");   // ANSI yellow is PC brown 6
    EXPECT_EQ(std::string(ext_colors[13].c_text()), ".PNG.");  // indexed 13: bright magenta
    EXPECT_EQ(std::string(ext_colors[14].c_text()), ".MD.");   // bright yellow
    EXPECT_EQ(std::string(ext_colors[0].c_text()), "");        // black is never used
    for (const String &s : ext_colors) {
        EXPECT_EQ(std::strstr(s.c_text(), "NOFG"), nullptr);
        EXPECT_EQ(std::strstr(s.c_text(), "TAR.GZ"), nullptr);
    }

    // A second read adds nothing twice.
    load_config();
    EXPECT_EQ(std::string(ext_colors[12].c_text()), ".TAR.");

    // Switched off, the environment is not read at all.
    for (String &s : ext_colors)
        s = "";
    opt.use_dir_colors = 0;
    save_options();
    load_config();
    EXPECT_EQ(std::string(ext_colors[12].c_text()), "");
}

// Each LS_COLORS item alone: where its extension lands, or nowhere.
TEST_F(ConfigTest, LsColorsCodeForms)
{
    struct Case {
        const char *colors;
        int slot;  // -1: no slot takes it
    };
    const Case cases[] = {
        {"*.tc=38;2;34;139;34", 2},       // true colour: the nearest of the 16
        {"*.tc=38;2;250;250;90", 14},
        {"*.tc=38;2;300;0;0", -1},        // no colour component of 300
        {"*.tc=48;2;0;0;31;33", 6},       // background triple skipped, then yellow
        {"*.tc=38;2;200;30;30;01;35", 13}, // bold magenta after a true colour
        {"*.tc=38;5;9", 12},              // indexed bright red
        {"*.tc=38;5;196", 4},             // the cube's red: the nearest of the 16
        {"*.tc=38;5;33", 3},              // a cube blue-green: nearest is cyan
        {"*.tc=38;5;250", 7},             // a light grey of the grey ramp
        {"*.tc=38;5;300", -1},
        {"*.tc=38;5;-8", -1},             // no palette entry below 0
        {"*.tc=01;34", 9},
        {"*.tc=x;31", -1},
    };
    for (const Case &c : cases) {
        for (String &s : ext_colors)
            s = "";
        add_ls_colors(c.colors);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(std::string(ext_colors[i].c_text()), i == c.slot ? ".TC." : "")
                << c.colors << " slot " << i;
    }
}

TEST_F(ConfigTest, DirColorsFileForm)
{
    write_file(dir + "DIR_COLORS", "# comment\nTERM xterm\nEXEC 01;32\n.tar 01;31 # archives\n"
                                   "*.gz 31\nDIR 01;34\n");
    add_dir_colors_file((dir + "DIR_COLORS").c_str());
    EXPECT_EQ(std::string(ext_colors[10].c_text()), ".**.");
    EXPECT_EQ(std::string(ext_colors[12].c_text()), ".TAR.");
    EXPECT_EQ(std::string(ext_colors[4].c_text()), ".GZ.");
}

// ------------------------------------------------------------ the shipped file

TEST_F(ConfigTest, ShippedConfigurationLoads)
{
    valid_opt_file();
    conf_file = ZEL_SOURCE_DIR "/etc/zel.cfg";
    opt.use_dir_colors = 0;
    save_options();
    load_config();
    auto masks = list(archive_masks);
    for (const char *m : {"*.tar", "*.tar.gz", "*.tgz", "*.tar.bz2", "*.tbz2", "*.tar.xz", "*.txz",
                          "*.tar.zst", "*.zip", "*.jar"})
        EXPECT_NE(std::find(masks.begin(), masks.end(), m), masks.end()) << m;
    auto filters = list(view_filters);
    for (const char *f : {"*.gz,zcat -- %f", "*.bz2,bzcat -- %f", "*.xz,xzcat -- %f",
                          "*.zst,zstdcat -- %f"})
        EXPECT_NE(std::find(filters.begin(), filters.end(), f), filters.end()) << f;
    // The first filter whose mask matches a name, as the viewer picks it.
    auto filter_for = [&](const char *name) -> std::string {
        for (const std::string &rec : filters) {
            std::string mask = rec.substr(0, rec.find(','));
            if (match_name(mask.c_str(), name, MN_CASEFOLD) == 0)
                return rec.substr(rec.find(',') + 1);
        }
        return "";
    };
    const std::pair<const char *, const char *> picks[] = {
        {"syslog.1", ""}, {"syslog.2.gz", "zcat -- %f"}, {"-t.GZ", "zcat -- %f"},
        {"notes.txt", ""}, {"a.tar.zst", "zstdcat -- %f"},
    };
    for (auto &[name, cmd] : picks)
        EXPECT_EQ(filter_for(name), cmd) << name;
    ASSERT_EQ(trim_tree.count(), 4);
    EXPECT_STREQ(trim_tree.token(0), "/proc");
    EXPECT_STREQ(trim_tree.token(1), "/sys");
    EXPECT_STREQ(trim_tree.token(2), "/dev");
    EXPECT_STREQ(trim_tree.token(3), "/run");
    EXPECT_NE(std::strstr(ext_colors[4].c_text(), ".TGZ."), nullptr);
    EXPECT_EQ(std::string(ext_colors[10].c_text()), ".**.");
    EXPECT_EQ(user_externals.count(), 0);  // only commented examples
    EXPECT_EQ(panelizers.count(), 0);
}

// ------------------------------------------------------------ toggles menu

TEST_F(ConfigTest, TogglesMenuKeys)
{
    set_option_defaults();
    // The box is read while it is still open: the keys run out before Enter.
    push_keys({'7', '7', 's'});
    EXPECT_THROW(options_menu(), MemoryKeysEmpty);
    // Title on row 5, the time type on the eighth row below it.
    EXPECT_NE(screen_row(5).find("Options/Toggles   (scroll down...)"), std::string::npos);
    EXPECT_NE(screen_row(13).find("7      Time Type"), std::string::npos) << screen_row(13);
    EXPECT_NE(screen_row(13).find("CHANGE"), std::string::npos) << screen_row(13);

    set_option_defaults();
    push_keys({'7', '7', 's', KC_ENTER});
    options_menu();
    EXPECT_EQ(opt.time_type, 0);  // MODIFY -> ACCESS -> CHANGE
    EXPECT_EQ(opt.copy_free_space_check, 0);

    // Row 10 of the box (TagMark type) has no hot key: move there, Space twice.
    set_option_defaults();
    file_list_index.smooth = 0;
    push_keys({KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, ' ',
               ' ', '7', KC_ESC});
    options_menu();
    EXPECT_EQ(opt.tag_mark_type, 2);
    EXPECT_EQ(opt.time_type, 2);
    EXPECT_EQ(file_list_index.smooth, 1);
}

TEST(TogglesTable, RowsAndStates)
{
    int rows = 0, titles = 0;
    for (const OptionItem *it = toggles_table; it->key != -1; ++it, ++rows) {
        if (!it->value) {
            ++titles;
            EXPECT_EQ(it->key, 0) << it->label;
            EXPECT_EQ(std::strncmp(it->label, "--", 2), 0) << it->label;
            continue;
        }
        int states = 0;
        while (it->names[states])
            ++states;
        EXPECT_GE(states, 2) << it->label;
        // The options file is checked against the engine's ranges: they
        // must allow exactly the states the menu can cycle through.
        const OptionRange *r = option_ranges;
        while (r->field && r->field != it->value)
            ++r;
        ASSERT_NE(r->field, nullptr) << it->label << " has no range";
        EXPECT_EQ(r->states, states) << it->label;
    }
    int ranges = 0;
    while (option_ranges[ranges].field)
        ++ranges;
    EXPECT_EQ(ranges, rows - titles) << "a range without a menu row";
    EXPECT_EQ(rows, 37);
    EXPECT_EQ(titles, 6);
    EXPECT_EQ(toggles_table[9].value, &opt.tag_mark_type);
    EXPECT_STREQ(toggles_table[9].names[3], "\xCD\x10");
    EXPECT_STREQ(toggles_table[9].names[6], "\xAF\xAF");
    EXPECT_EQ(toggles_table[9].names[7], nullptr);
    EXPECT_EQ(toggles_table[36].value, &opt.bytes_freed);
}

// The screen never writes the options; the rules it used to apply while
// drawing hold wherever the options change: a stored time order 'D' reads
// 'T' once loaded, and turning off the last column turns the type on.
TEST_F(ConfigTest, OptionChangesSettleTheTimeOrderAndTheTypeColumn)
{
    set_option_defaults();
    opt.sort_order = 'D';
    opt.show_mode = opt.show_owner = opt.show_group = opt.show_time = opt.show_size = 0;
    opt.show_type = 0;
    save_options();
    set_option_defaults();
    load_config();
    EXPECT_EQ(opt.sort_order, 'T');
    EXPECT_EQ(opt.show_type, 1);

    opt.show_type = 1;
    toggle_column('6');
    EXPECT_EQ(opt.show_type, 1);
    opt.show_size = 1;
    toggle_column('6');
    EXPECT_EQ(opt.show_type, 0);

    // Arrange, "D Time", "A Ascending".
    push_keys({'d', 'a'});
    arrange_menu();
    EXPECT_EQ(opt.sort_order, 'T');
    EXPECT_EQ(opt.sort_direction, 'A');
}

// A record with a right check sum but values out of range (every byte 'A',
// a sort direction 'X', a tag mark past its table, a text without its end)
// is a bad file: the warning, then the defaults.
TEST_F(ConfigTest, OptionsOutOfRangeAreABadFile)
{
    struct Case {
        const char *what;
        std::function<void(Options &)> spoil;
    } cases[] = {
        {"every byte A", [](Options &o) { std::memset(&o, 'A', sizeof o); }},
        {"sort direction X", [](Options &o) { o.sort_direction = 'X'; }},
        {"sort order 0", [](Options &o) { o.sort_order = 0; }},
        {"tag mark past the table", [](Options &o) { o.tag_mark_type = 7; }},
        {"negative time type", [](Options &o) { o.time_type = -1; }},
        {"calc totals 3", [](Options &o) { o.copy_calc_totals = 3; }},
        {"target without its end", [](Options &o) { std::memset(o.last_target[2], 'x', LAST_TARGET_SIZE); }},
        {"viewer tab size 0", [](Options &o) { o.viewer_opts.tabsize = 0; }},
    };
    for (const Case &c : cases) {
        set_option_defaults();
        Options bad = opt;
        c.spoil(bad);
        ASSERT_EQ(save_block(opt_file.c_text(), &bad, sizeof bad), 0);
        con_clear();
        load_config_or_warn();
        EXPECT_EQ(trimmed(screen_row(24)), "warning: bad zel.options file, loading defaults...") << c.what;
        EXPECT_EQ(opt.sort_direction, 'A') << c.what;
        EXPECT_EQ(opt.tag_mark_type, 0) << c.what;
        EXPECT_EQ(opt.show_size, 1) << c.what;
    }
    // Values at the ends of their ranges are good.
    set_option_defaults();
    opt.sort_order = 'U';
    opt.sort_direction = 'D';
    opt.tag_mark_type = 6;
    opt.copy_calc_totals = 2;
    save_options();
    set_option_defaults();
    EXPECT_TRUE(load_config());
    EXPECT_EQ(opt.sort_order, 'U');
    EXPECT_EQ(opt.tag_mark_type, 6);
}

// LS_COLORS colours by type where the configuration sets nothing: links,
// links to nothing, pipes, sockets, devices, set-id files and the kinds of
// directory; NO_COLOR turns colours off for the run without saving that.
TEST_F(ConfigTest, LsColorsTypesAndNoColor)
{
    for (String &s : ext_colors)
        s = "";
    add_ls_colors("di=01;34:ln=36:or=31:pi=33:so=35:su=37;41:tw=32:ow=34:*.c=33");
    set_option_defaults();
    struct Case {
        const char *what;
        unsigned mode;
        const char *name;
        int link;
        int color;
    } cases[] = {
        {"directory", MODE_DIR | 0755, "d", 0, 9},
        {"open directory", MODE_DIR | 0777, "d", 0, 1},
        {"sticky open directory", MODE_DIR | 01777, "d", 0, 2},
        {"link", MODE_REG | 0644, "l", 1, 3},
        {"link to nothing", MODE_LINK | 0777, "o", 1, 4},
        {"pipe", MODE_FIFO | 0644, "p", 0, 6},
        {"socket", MODE_SOCK | 0755, "s", 0, 5},
        {"set-uid", MODE_REG | 04755, "x", 0, 7},
        {"extension first", MODE_REG | 04755, "x.c", 0, 6},
        {"plain", MODE_REG | 0644, "f", 0, 7},
    };
    for (const Case &c : cases) {
        FileStatus st;
        st.mode = c.mode;
        OwnedEntry e_owner(FileEntry::make(c.name, &st, c.link));
        FileEntry &e = *e_owner;
        EXPECT_EQ(entry_color(&e), c.color) << c.what;
    }

    // The configuration's own colour for a type wins.
    for (String &s : ext_colors)
        s = "";
    ext_colors[12] = ".->.";
    add_ls_colors("ln=36");
    FileStatus st;
    st.mode = MODE_REG | 0644;
    OwnedEntry link_owner(FileEntry::make("l", &st, 1));
    FileEntry &link = *link_owner;
    EXPECT_EQ(entry_color(&link), 12);

    valid_opt_file();
    {
        EnvGuard no_color("NO_COLOR");
        setenv("NO_COLOR", "1", 1);
        load_config();
        EXPECT_EQ(opt.use_colors, 0);
        save_options();
        setenv("NO_COLOR", "", 1);
        load_config();
        EXPECT_EQ(opt.use_colors, 1) << "the saved value stayed on";
    }
}
