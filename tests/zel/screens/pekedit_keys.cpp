// Key I of the list screen and key V: the internal editor or the editor
// command on the current file and on the configuration file.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zelfiles.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelview.h"

#include "platform.h"
#include "zelreport.h"

#include <string>

namespace {

// Fixture for keys of the list screen that start an editor. The editor reads its keys from the
// same queue while handle_key is still running, so a test queues them before it calls keys().
class EditKeys : public FileListTest {
protected:
    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from there, so the rest must be skipped
        // by hand.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        work_path.assign((dir + "/").c_str());
        opt.internal_editor = 1;
    }
    void keys(std::initializer_list<int> list)
    {
        for (int k : list) {
            // The list is brought up to date before each key, and once more after the last, so
            // that the checks see the final screen.
            redraw_pending();
            handle_key(k);
        }
        redraw_pending();
    }
    std::string at(const char *name) const { return dir + "/" + name; }
};

TEST_F(EditKeys, IEditsTheCurrentFileInTheInternalEditor)
{
    write_file(at("a.txt"), "one\n");
    rescan_files(0);
    push_keys({'x', KC_CTRL_X});
    keys({'i'});
    EXPECT_EQ(read_file(at("a.txt")), "xone\n");
    EXPECT_EQ(opt.editor_opts.cs, 14);
    EXPECT_EQ(screen_text(1, 1, 7), "Mask: *") << "the list is drawn again";
    EXPECT_EQ(screen_row(24), std::string(80, ' '));
}

TEST_F(EditKeys, IDoesNothingOnADirectory)
{
    subdir("sub");
    rescan_files(0);
    keys({'i'}); // an editor would read keys and find none
    EXPECT_EQ(screen_text(1, 1, 7), "Mask: *");
}

TEST_F(EditKeys, AFileThatIsNotTextIsNotLoaded)
{
    write_file(at("b.bin"), std::string("a\0b", 3));
    rescan_files(0);
    keys({'i'});
    EXPECT_EQ(screen_row(24).substr(0, 21), "Error loading file...");
    EXPECT_NE(screen_row(25).find("NUL"), std::string::npos) << screen_row(25);
    EXPECT_EQ(read_file(at("b.bin")), std::string("a\0b", 3));
}

TEST_F(EditKeys, WithoutTheInternalEditorTheCommandGetsTheNameAsOneWord)
{
    write_file(at("a b.txt"), "old\n");
    rescan_files(0);
    opt.internal_editor = 0;
    // Unless the name is quoted, the shell would write to "a" and pass "b.txt" to printf as an
    // argument.
    editor_cmd = "printf edited > %f";
    keys({'i'});
    EXPECT_EQ(read_file(at("a b.txt")), "edited");
}

TEST_F(EditKeys, VEditsTheConfigurationInTheInternalEditor)
{
    // No such file exists yet: the editor starts with an empty line, and saving creates the file
    // with a final line feed.
    conf_file = at("zel.cfg").c_str();
    rescan_files(0);
    push_text("editor=ed %f");
    push_keys({KC_CTRL_X});
    keys({'v'});
    EXPECT_EQ(read_file(at("zel.cfg")), "editor=ed %f\n");
    EXPECT_EQ(std::string(editor_cmd.c_text()), "ed %f") << "the configuration is read again";
}

} // namespace
