#include <gtest/gtest.h>

#include "getopt.h"

#include <string>
#include <vector>

namespace {

struct Result {
    int code;
    std::string arg; // scan_arg, "(none)" when null
    bool operator==(const Result &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Result &r)
{
    return os << r.code << " '" << r.arg << "'";
}

// Scans the whole vector and collects every call's result up to the end.
std::vector<Result> scan_all(std::vector<std::string> words, const char *letters,
                             std::string *errors = nullptr)
{
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    scan_options_reset();
    testing::internal::CaptureStderr();
    std::vector<Result> out;
    for (int guard = 0; guard < 50; guard++) {
        int code = scan_options(static_cast<int>(words.size()), argv.data(), letters);
        out.push_back({code, scan_arg ? scan_arg : "(none)"});
        if (code == -1)
            break;
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (errors)
        *errors = err;
    return out;
}

} // namespace

TEST(ScanOptions, HandsOutOptionsAndArgumentsInOrder)
{
    std::string errors;
    EXPECT_EQ(scan_all({"prog", "a", "-r", "-d", "x", "b"}, "hrd:ti", &errors),
              (std::vector<Result>{{'+', "a"}, {'r', "(none)"}, {'d', "x"}, {'+', "b"}, {-1, "b"}}));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(scan_index, 6);
}

TEST(ScanOptions, GroupsOfLettersAndAttachedArguments)
{
    EXPECT_EQ(scan_all({"prog", "-rti", "-dpath", "-rd", "/tmp/x"}, "hrd:ti"),
              (std::vector<Result>{{'r', "(none)"}, {'t', "(none)"}, {'i', "(none)"},
                                   {'d', "path"}, {'r', "(none)"}, {'d', "/tmp/x"}, {-1, "/tmp/x"}}));
    // The next word is the argument even when it looks like an option.
    EXPECT_EQ(scan_all({"prog", "-d", "-r"}, "hrd:ti"),
              (std::vector<Result>{{'d', "-r"}, {-1, "-r"}}));
}

TEST(ScanOptions, DashAndDoubleDashEndTheScan)
{
    EXPECT_EQ(scan_all({"prog", "-r", "-", "-t"}, "hrd:ti"),
              (std::vector<Result>{{'r', "(none)"}, {-1, "(none)"}}));
    EXPECT_EQ(scan_index, 2); // a lone "-" is left in place
    EXPECT_EQ(scan_all({"prog", "-r", "--", "-t"}, "hrd:ti"),
              (std::vector<Result>{{'r', "(none)"}, {-1, "(none)"}}));
    EXPECT_EQ(scan_index, 3); // "--" is stepped over
    EXPECT_EQ(scan_all({"prog"}, "hrd:ti"), (std::vector<Result>{{-1, "(none)"}}));
}

TEST(ScanOptions, IllegalLettersAreReported)
{
    std::string errors;
    EXPECT_EQ(scan_all({"prog", "-q"}, "hrd:ti", &errors),
              (std::vector<Result>{{'?', "(none)"}, {-1, "(none)"}}));
    EXPECT_EQ(errors, "prog: illegal option -- q\n");
    EXPECT_EQ(scan_letter, 'q'); // the caller can tell which letter it was

    // ":" and "?" are never options, even when listed; the scan goes on with
    // the rest of the group.
    EXPECT_EQ(scan_all({"prog", "-v:?r"}, "hr?d:ti", &errors),
              (std::vector<Result>{{'?', "(none)"}, {'?', "(none)"}, {'?', "(none)"},
                                   {'r', "(none)"}, {-1, "(none)"}}));
    EXPECT_EQ(errors, "prog: illegal option -- v\nprog: illegal option -- :\n"
                      "prog: illegal option -- ?\n");

    scan_options_reset();
    scan_errors = 0;
    std::vector<std::string> words = {"prog", "-q"};
    char *argv[] = {words[0].data(), words[1].data(), nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(scan_options(2, argv, "hrd:ti"), '?');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    scan_options_reset();
}

// A letter or a program name that a terminal would act on (an escape
// sequence typed or pasted on the command line) is written escaped.
TEST(ScanOptions, ControlBytesInMessagesAreEscaped)
{
    std::string errors;
    scan_all({"prog", "-\x1b]2;X\a"}, "hrd:ti", &errors);
    EXPECT_EQ(errors, "prog: illegal option -- $'\\033'\nprog: illegal option -- ]\n"
                      "prog: illegal option -- 2\nprog: illegal option -- ;\n"
                      "prog: illegal option -- X\nprog: illegal option -- $'\\a'\n");
    scan_all({"pr\x1b[2Jog", "-d"}, "hrd:ti", &errors);
    EXPECT_EQ(errors, "$'pr\\033[2Jog': option requires an argument -- d\n");
}

TEST(ScanOptions, MissingArgumentIsReported)
{
    std::string errors;
    EXPECT_EQ(scan_all({"prog", "-r", "-d"}, "hrd:ti", &errors),
              (std::vector<Result>{{'r', "(none)"}, {'?', "(none)"}, {-1, "(none)"}}));
    EXPECT_EQ(errors, "prog: option requires an argument -- d\n");
    EXPECT_EQ(scan_letter, 'd');
    EXPECT_EQ(scan_all({"prog", "-rd"}, ":hrd:ti", &errors),
              (std::vector<Result>{{'r', "(none)"}, {':', "(none)"}, {-1, "(none)"}}));
    EXPECT_EQ(errors, "prog: option requires an argument -- d\n");
}
