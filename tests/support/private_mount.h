// A tmpfs that only the test process and the programs it starts can see.
//
//   PrivateTmpfs fs(dir + "/mnt");
//   if (!fs.ok()) GTEST_SKIP() << fs.why();
//
// The process first moves into a mount namespace of its own (once), so a
// mount made here never shows in the mount list of another test running
// at the same time, nor in the user's desktop. Mounting needs root: other
// users get ok() false with the reason.
#pragma once

#include <string>

class PrivateTmpfs {
public:
    explicit PrivateTmpfs(const std::string &where);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs &) = delete;
    PrivateTmpfs &operator=(const PrivateTmpfs &) = delete;

    bool ok() const { return why_.empty(); }
    const std::string &why() const { return why_; }
    const std::string &path() const { return where_; }
    // What the test put there stays, and nothing more can be written.
    bool remount_read_only();

private:
    std::string where_;
    std::string why_;
};
