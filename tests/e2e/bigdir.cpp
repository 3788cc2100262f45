#include <gtest/gtest.h>

#include "fixture.h"
#include "tmux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory of a million empty files, on tmpfs where there is one (it is
// made and removed in seconds there), named f0000000 .. f0999999.
class MillionFiles {
public:
    static constexpr int COUNT = 1000000;

    MillionFiles()
    {
        // tmpfs may be too small for a million names: then the disk serves.
        if (access("/dev/shm", W_OK) == 0 && make_in("/dev/shm"))
            return;
        make_in(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    }
    const std::string &dir() const { return dir_; }
    const std::string &error() const { return error_; }

private:
    bool make_in(const std::string &where)
    {
        error_.clear();
        scratch_ = std::make_unique<ScratchDir>("zel-million-", where);
        if (!scratch_->made()) {
            error_ = "no temporary directory in " + where;
            return false;
        }
        dir_ = scratch_->path();
        int d = open(dir_.c_str(), O_DIRECTORY | O_RDONLY);
        char name[16];
        for (int i = 0; d >= 0 && i < COUNT && error_.empty(); i++) {
            std::snprintf(name, sizeof name, "f%07d", i);
            int fd = openat(d, name, O_CREAT | O_EXCL | O_WRONLY, 0644);
            if (fd < 0)
                error_ = std::string("creating ") + name + " in " + where + ": " + std::strerror(errno);
            else
                close(fd);
        }
        if (d >= 0)
            close(d);
        if (error_.empty())
            return true;
        scratch_.reset();
        dir_.clear();
        return false;
    }

    std::unique_ptr<ScratchDir> scratch_;
    std::string dir_, error_;
};

std::string row(const std::string &screen, int n)
{
    std::istringstream in(screen);
    std::string line;
    for (int i = 1; i <= n && std::getline(in, line); i++) {
    }
    return line;
}

// A directory of a million entries lists completely: the counter shows
// every entry, End reaches the last name, and the counter, wider than for
// smaller lists, stays on its own row instead of running into the first
// entry's.
TEST(BigDirectory, AMillionEntriesListCompletely)
{
    REQUIRE_TMUX();
    MillionFiles many;
    ASSERT_TRUE(many.error().empty()) << many.error();
    Tmux t("cd '" + many.dir() + "' && " + ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("1 of 1000000", 180000)) << t.capture();
    std::string first = t.capture();
    EXPECT_NE(row(first, 4).find("f0000000"), std::string::npos) << first;
    t.send_keys("End");
    ASSERT_TRUE(t.wait_for("1000000 of 1000000", 20000)) << t.capture();
    std::string last = t.capture();
    EXPECT_EQ(row(last, 4).rfind("----------", 0), 0u) << last;
    EXPECT_NE(last.find("f0999999"), std::string::npos) << last;
    EXPECT_EQ(last.find("f1000000"), std::string::npos) << last;
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(60000), 0) << t.capture();
}

} // namespace
