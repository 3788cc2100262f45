// Small helpers shared by the tests that work on real files and on the
// environment.
//
//   write_file(dir + "a.txt", "alpha");
//   EXPECT_EQ(read_file(dir + "a.txt"), "alpha");
//   EnvGuard home("HOME");              // HOME is put back at the end of scope
//   touch(numbered("f", 7));            // "f7"
//   ScratchDir tmp("zel-copy-");         // tmp.path() is gone at the end of scope
#pragma once

#include <string>

// The whole file, byte for byte (empty when it cannot be read).
std::string read_file(const std::string &path);
// Creates or truncates path and writes data to it, byte for byte.
// Both take paths of any length.
void write_file(const std::string &path, const std::string &data);

// Paths longer than the system's limit (trees deeper than it) work in
// both: they are opened a component at a time.
//
//   std::string bottom = make_deep_dirs(dir, "d", 2100);
//   write_file(bottom + "/leaf", "12345");
// The innermost of `levels` directories named `name`, made one inside the
// other below dir; its path may be longer than the system's limit.
std::string make_deep_dirs(const std::string &dir, const std::string &name, int levels);
// True when something (a dangling link too) has that path, of any length.
bool path_exists(const std::string &path);

// prefix followed by n in decimal ("f" and 7 give "f7"). Built by appending:
// g++ 12 at -O3 reports a false -Wrestrict on "literal" + std::to_string(n).
std::string numbered(const char *prefix, long n);

// Remembers an environment variable and puts it back (or unsets it again)
// when it goes out of scope, whatever the test did with it meanwhile.
struct EnvGuard {
    std::string name;
    bool had;
    std::string old;
    explicit EnvGuard(const char *n);
    ~EnvGuard();
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;
};

// A new empty directory (mode 0700) in parent (the temporary directory when
// empty), its name starting with prefix, that is removed with everything
// below it when the ScratchDir goes: also after a failed assertion ended the
// test early. A member of a fixture is made before SetUp and removed after
// TearDown.
class ScratchDir {
public:
    explicit ScratchDir(const char *prefix = "zel-", const std::string &parent = "");
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    bool made() const { return !path_.empty(); }
    // Without the trailing "/"; empty when the directory could not be made.
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Removes path and everything below it, whatever rights or flags a test
// left on its directories and files; a link is removed, never followed.
void remove_tree(const std::string &path);
