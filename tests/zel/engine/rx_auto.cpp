// The archive script itself on archives the test makes: its listings of one
// level and of everything, extraction of one member and of a list, its
// refusals and its failures, with bsdtar and with tar and unzip alone.
#include "fixture.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Makes one shell word of s, so the blanks, quotes and percent signs in the names below reach the
// commands unsplit. A result must not be quoted a second time.
std::string q(const std::string &s)
{
    return plat_shell_quote(s.c_str());
}

// One run of the script: what plat_read_command returned, and standard output alone. Standard
// error goes to a file that err() reads.
struct ScriptRun {
    int status;
    std::string out;
};

class RxAuto : public testing::Test {
protected:
    // dir is initialized from scratch.path(), and members are built in the order of their
    // declaration, so scratch has to stay above dir.
    ScratchDir scratch{"rxauto"};
    std::string dir = scratch.path();
    std::string path_env; // PATH for the script: the system's, or one without bsdtar
    EnvGuard temp_list{"RX_TEMP_LIST"};

    void SetUp() override
    {
        ASSERT_TRUE(scratch.made());
        // With this variable set the script answers from an index kept in that file, as the last
        // test shows. A value from the caller's environment would make the listings depend on
        // earlier runs.
        plat_unset_env("RX_TEMP_LIST");
        // getenv gives null where PATH is unset, and a std::string must not be made from null. rx
        // also needs a usable path for the tools that the script starts.
        const char *p = std::getenv("PATH");
        path_env = p ? p : "/usr/bin:/bin";
        // The members: a directory with a file, a nested directory, a name
        // a shell would split, a plain file.
        ASSERT_EQ(sh("mkdir -p src/docs/deep out && printf inner > src/docs/in.txt"
                     " && printf 'deep!' > src/docs/deep/d.txt && printf top > src/top.txt"
                     " && printf odd > \"src/sp ace 'q' %x.txt\""),
                  0);
    }

    // Runs the command in dir, in a shell of its own, so a cd inside it does not outlast the call.
    // The result is system's wait status and not an exit code, which is why callers compare it
    // with 0 only.
    int sh(const std::string &command)
    {
        return std::system(("cd " + q(dir) + " && " + command).c_str());
    }

    // Looks along the PATH of the test process, not along path_env, so the answer stays the same
    // after without_bsdtar().
    static bool have(const char *tool)
    {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }

    // A directory of links to every program on the system's path but bsdtar.
    void without_bsdtar()
    {
        // The directories are walked in the order of a usual PATH, and a name already linked is
        // skipped, so a program in /usr/local/bin wins over its namesake in /usr/bin. The closing
        // "true" keeps the status at 0 whatever the last ln gave.
        ASSERT_EQ(sh("mkdir nobsd && for f in /usr/local/bin/* /usr/bin/* /bin/*; do"
                     " b=${f##*/}; [ \"$b\" = bsdtar ] || [ -e nobsd/\"$b\" ] || ln -s \"$f\" nobsd/\"$b\" 2>/dev/null; done; true"),
                  0);
        // Only rx hands this path on. sh() and make() go on with the test's own PATH and can still
        // use each tool to build archives.
        path_env = dir + "/nobsd";
    }

    // The script in sub (relative to dir) with the arguments; standard output only.
    ScriptRun rx(const std::string &sub, const std::string &args)
    {
        // args goes in unquoted, since it may hold several words; callers quote the names in it
        // themselves. The file err is written anew by each run, so err() tells of the latest run
        // only and has to be read before the next one.
        std::string cmd = "cd " + q(dir + "/" + sub) + " && PATH=" + q(path_env) + " " +
                          q(ZEL_SOURCE_DIR "/scripts/rx_auto") + " " + args + " 2>" +
                          q(dir + "/err");
        ScriptRun r;
        r.status = plat_read_command(cmd.c_str(), r.out);
        return r;
    }

    std::string err() { return read_file(dir + "/err"); }
    // Extraction runs in out/, where a name relative to dir would not be found, hence the absolute
    // path. It comes back quoted, ready to be put into args.
    std::string full(const std::string &name) { return q(dir + "/" + name); }

    // The listings and extractions every readable format must give.
    void check_archive(const std::string &name)
    {
        SCOPED_TRACE(name);
        // "v" without a directory lists the top level: docs/ stands for what lies below it, with
        // size 0, and the three bytes of "odd" and "top" give SIZE:3.
        ScriptRun top = rx("", "v " + q(name));
        EXPECT_EQ(top.status, 0) << err();
        EXPECT_EQ(sorted(top.out), "NAME:docs/|SIZE:0||NAME:sp ace 'q' %x.txt|SIZE:3||"
                                   "NAME:top.txt|SIZE:3||");
        EXPECT_EQ(sorted(rx("", "v " + q(name) + " docs/").out),
                  "NAME:deep/|SIZE:0||NAME:in.txt|SIZE:5||");
        EXPECT_EQ(sorted(rx("", "v " + q(name) + " docs/deep/").out), "NAME:d.txt|SIZE:5||");
        // "V" walks the whole archive and keeps full paths, with the directories as records of
        // their own.
        EXPECT_EQ(sorted(rx("", "V " + q(name)).out),
                  "NAME:docs/|SIZE:0||NAME:docs/deep/|SIZE:0||NAME:docs/deep/d.txt|SIZE:5||"
                  "NAME:docs/in.txt|SIZE:5||NAME:sp ace 'q' %x.txt|SIZE:3||NAME:top.txt|SIZE:3||");

        // Without this the files read below could be left over from the archive checked before.
        sh("rm -rf out && mkdir out");
        EXPECT_EQ(rx("out", "x " + full(name) + " " + q("sp ace 'q' %x.txt")).status, 0) << err();
        EXPECT_EQ(read_file(dir + "/out/sp ace 'q' %x.txt"), "odd");
        // An argument that starts with "@" names a file with one member on a line. "docs" stands
        // there without its slash and still has to bring what lies beneath it, down to
        // docs/deep/d.txt.
        write_file(dir + "/list", "docs\ntop.txt\n");
        EXPECT_EQ(rx("out", "x " + full(name) + " @" + full("list")).status, 0) << err();
        EXPECT_EQ(read_file(dir + "/out/docs/deep/d.txt"), "deep!");
        EXPECT_EQ(read_file(dir + "/out/docs/in.txt"), "inner");
        EXPECT_EQ(read_file(dir + "/out/top.txt"), "top");

        // A request that matches nothing must fail and name the member, not end quietly with
        // nothing extracted.
        ScriptRun missing = rx("out", "x " + full(name) + " nothing.txt");
        EXPECT_NE(missing.status, 0);
        EXPECT_NE(err().find("nothing.txt"), std::string::npos) << err();
    }

    // The records with their line feeds as "|", in name order, so that
    // formats that store members in other orders compare alike.
    static std::string sorted(const std::string &out)
    {
        std::vector<std::string> records;
        size_t start = 0;
        // Each turn takes one record with both of its closing line feeds and moves start behind
        // them. When no empty line is left, start marks the text that belongs to no finished
        // record.
        for (size_t end; (end = out.find("\n\n", start)) != std::string::npos; start = end + 2)
            records.push_back(out.substr(start, end + 2 - start));
        // The expected records begin with "NAME:", so sorting the texts sorts by name in byte
        // order. The expected strings have to be written in that order: docs/ before docs/deep/,
        // "sp ace" before top.txt.
        std::sort(records.begin(), records.end());
        std::string s;
        for (auto &r : records)
            s += r;
        for (char &c : s)
            if (c == '\n')
                c = '|';
        // Text behind the last empty line is shown as <rest:...>, so that a listing cut short
        // cannot compare equal to a whole one. A record of d.txt with five bytes comes out as
        // "NAME:d.txt|SIZE:5||".
        return s + (start < out.size() ? "<rest:" + out.substr(start) + ">" : "");
    }

    // Runs inside src, so members are stored without a "src/" in front and archives are written to
    // "../". A failing ASSERT_EQ returns from this helper only; the test goes on.
    void make(const std::string &command) { ASSERT_EQ(sh("cd src && " + command), 0) << command; }
};

TEST_F(RxAuto, TarFamilyAndZipWithBsdtar)
{
    if (!have("bsdtar"))
        GTEST_SKIP() << "bsdtar is not installed (scripts/deps installs libarchive-tools)";
    // The shell expands "*" in src, so the names are stored without a leading "./". That other
    // form has a test of its own below.
    make("tar -cf ../a.tar *");
    make("tar -czf ../a.tar.gz *");
    make("tar -cJf ../a.tar.xz *");
    make("tar --zstd -cf ../a.tar.zst *");
    make("zip -qr ../a.zip *");
    for (const char *name : {"a.tar", "a.tar.gz", "a.tar.xz", "a.tar.zst", "a.zip"})
        check_archive(name);
}

TEST_F(RxAuto, SevenZipAndIsoWithBsdtar)
{
    if (!have("bsdtar"))
        GTEST_SKIP() << "bsdtar is not installed (scripts/deps installs libarchive-tools)";
    // bsdtar both writes and reads these two formats here, so the test has no round with tar and
    // unzip alone.
    make("bsdtar --format 7zip -cf ../a.7z *");
    // Rock Ridge keeps the names as they are.
    make("bsdtar --format iso9660 --options rockridge -cf ../a.iso *");
    check_archive("a.7z");
    check_archive("a.iso");
}

TEST_F(RxAuto, TarAndUnzipWithoutBsdtar)
{
    make("tar -cf ../a.tar *");
    make("tar -czf ../a.tgz *");
    make("tar -cJf ../a.tar.xz *");
    make("tar --zstd -cf ../a.tar.zst *");
    make("zip -qr ../a.zip *");
    // From here on the script finds no bsdtar; the archives above were built with the full path.
    without_bsdtar();
    for (const char *name : {"a.tar", "a.tgz", "a.tar.xz", "a.tar.zst", "a.zip"})
        check_archive(name);
}

TEST_F(RxAuto, MembersStoredWithDotSlashAndImpliedDirectories)
{
    // "tar -C src ." stores ./docs/in.txt; a zip of files alone has no
    // directory members, and its directories still appear.
    make("tar -cf ../dot.tar .");
    make("zip -qD ../flat.zip docs/in.txt docs/deep/d.txt top.txt");
    // The round with bsdtar has to come first, because without_bsdtar() changes path_env for the
    // rest of the test. Where bsdtar is not installed that round is passed over and the second
    // still runs.
    for (bool bsd : {true, false}) {
        if (!bsd)
            without_bsdtar();
        else if (!have("bsdtar"))
            continue;
        SCOPED_TRACE(bsd ? "bsdtar" : "tar, unzip");
        EXPECT_EQ(sorted(rx("", "v dot.tar docs/").out), "NAME:deep/|SIZE:0||NAME:in.txt|SIZE:5||");
        // docs/ is known only from the paths of two files and must still appear once, not once for
        // each of them.
        EXPECT_EQ(sorted(rx("", "v flat.zip").out), "NAME:docs/|SIZE:0||NAME:top.txt|SIZE:3||");
        sh("rm -rf out && mkdir out");
        // The member is asked for without the "./" that the archive stores in front of it.
        EXPECT_EQ(rx("out", "x " + full("dot.tar") + " docs/deep/d.txt").status, 0) << err();
        // "docs" is no member of this zip, only the start of two names. docs/deep/d.txt is already
        // in out/ from the tar, so the run must also end with 0 over an existing file.
        EXPECT_EQ(rx("out", "x " + full("flat.zip") + " docs").status, 0) << err();
        EXPECT_EQ(read_file(dir + "/out/docs/deep/d.txt"), "deep!");
        EXPECT_EQ(read_file(dir + "/out/docs/in.txt"), "inner");
    }
}

TEST_F(RxAuto, WildcardCharactersAreNotPatterns)
{
    // Each wildcard name has a neighbour it would match as a pattern: "a*b" would take in a1b, and
    // "[ab]" would take in a.
    make("printf star > 'a*b' && printf one > a1b && printf set > '[ab]' && printf a > a");
    make("tar -cf ../w.tar 'a*b' a1b '[ab]' a");
    make("zip -q ../w.zip 'a*b' a1b '[ab]' a");
    for (bool bsd : {true, false}) {
        if (!bsd)
            without_bsdtar();
        else if (!have("bsdtar"))
            continue;
        for (const char *name : {"w.tar", "w.zip"}) {
            SCOPED_TRACE(std::string(name) + (bsd ? " bsdtar" : " tar, unzip"));
            sh("rm -rf out && mkdir out");
            EXPECT_EQ(rx("out", "x " + full(name) + " 'a*b'").status, 0) << err();
            EXPECT_EQ(rx("out", "x " + full(name) + " '[ab]'").status, 0) << err();
            std::string files;
            // Listing the directory shows extra files as well as missing ones: an expanded "a*b"
            // would have left a1b here too.
            plat_read_command(("cd " + q(dir + "/out") + " && ls").c_str(), files);
            EXPECT_EQ(files, "[ab]\na*b\n");
        }
    }
}

TEST_F(RxAuto, RefusesMembersOutsideTheTarget)
{
    ASSERT_EQ(plat_mkdir((dir + "/elsewhere").c_str(), 0755), 0);
    // Python's tarfile stores these names as given, where tar would cut the leading "/" of an
    // absolute name while making the archive.
    ASSERT_EQ(sh("python3 -c '\n"
                 "import tarfile, io, sys\n"
                 "t = tarfile.open(\"evil.tar\", \"w\")\n"
                 "def add(n, kind=tarfile.REGTYPE, link=\"\"):\n"
                 "    i = tarfile.TarInfo(n); i.type = kind; i.linkname = link\n"
                 "    data = b\"bad\" if kind == tarfile.REGTYPE else b\"\"\n"
                 "    i.size = len(data); t.addfile(i, io.BytesIO(data))\n"
                 "add(\"ok.txt\")\n"
                 "add(\"lnk\", tarfile.SYMTYPE, sys.argv[1])\n"
                 "add(\"lnk/through.txt\")\n"
                 "add(\"d/../../up.txt\")\n"
                 "add(sys.argv[1] + \"/abs.txt\")\n"
                 "t.close()' " + q(dir + "/elsewhere")),
              0);
    for (bool bsd : {true, false}) {
        if (!bsd)
            without_bsdtar();
        else if (!have("bsdtar"))
            continue;
        SCOPED_TRACE(bsd ? "bsdtar" : "tar");
        sh("rm -rf out && mkdir out");
        // From out/, d/../../up.txt leads to up.txt in dir. lnk is a link in the archive only, not
        // yet in out/. The last name is the absolute path with its first "/" cut off by substr(1).
        const std::string members[] = {"d/../../up.txt", "lnk/through.txt",
                                       dir.substr(1) + "/elsewhere/abs.txt"};
        for (const std::string &m : members) {
            ScriptRun r = rx("out", "x " + full("evil.tar") + " " + q(m));
            EXPECT_EQ(r.status, 1) << m;
            EXPECT_NE(err().find("refused"), std::string::npos) << m << ": " << err();
        }
        // A list holding one of them still writes the good ones.
        write_file(dir + "/list", "ok.txt\nlnk/through.txt\n");
        // The status stays 1 although ok.txt is written, so a partial result cannot pass for a
        // full one. The file reads "bad" because the Python helper gives those bytes to each
        // regular member.
        EXPECT_EQ(rx("out", "x " + full("evil.tar") + " @" + full("list")).status, 1);
        EXPECT_EQ(read_file(dir + "/out/ok.txt"), "bad");
        // A link already in the target directory is not written through.
        sh("rm -rf out && mkdir out && ln -s ../elsewhere out/docs");
        // out/docs is now a link to elsewhere/, so plain extraction of docs would put in.txt and
        // deep/ there.
        make("tar -cf ../docs.tar docs");
        EXPECT_EQ(rx("out", "x " + full("docs.tar") + " docs").status, 1);
        EXPECT_NE(err().find("refused"), std::string::npos) << err();
        std::string left;
        // "ls -A elsewhere" prints nothing while the directory is empty. The second ls has to
        // fail: its error goes into the pipe and its output is dropped, so wc counts one line. A
        // file in either place changes the text.
        plat_read_command(("cd " + q(dir) + " && ls -A elsewhere; ls up.txt 2>&1 >/dev/null | wc -l").c_str(),
                          left);
        EXPECT_EQ(left, "1\n") << "nothing written outside out/";
    }
}

TEST_F(RxAuto, RefusesLinksThatLeadOut)
{
    std::string outside = dir + "/elsewhere/x";
    ASSERT_EQ(plat_mkdir((dir + "/elsewhere").c_str(), 0755), 0);
    write_file(outside, "outside");
    // Targets are judged from the link's own place. d/up climbs from d/ past the target directory;
    // d/in ends at ok.txt; d/round enters e, climbs twice and also ends at ok.txt. via looks as if
    // it stayed inside, but passes through abs, which is a link that leads out.
    ASSERT_EQ(sh("python3 -c '\n"
                 "import tarfile, io, sys\n"
                 "t = tarfile.open(\"links.tar\", \"w\")\n"
                 "def add(n, kind, link=\"\"):\n"
                 "    i = tarfile.TarInfo(n); i.type = kind; i.linkname = link\n"
                 "    data = b\"in\" if kind == tarfile.REGTYPE else b\"\"\n"
                 "    i.size = len(data); t.addfile(i, io.BytesIO(data))\n"
                 "add(\"ok.txt\", tarfile.REGTYPE)\n"
                 "add(\"abs\", tarfile.SYMTYPE, sys.argv[1])\n"
                 "add(\"d/up\", tarfile.SYMTYPE, \"../../elsewhere/x\")\n"
                 "add(\"d/in\", tarfile.SYMTYPE, \"../ok.txt\")\n"
                 "add(\"d/round\", tarfile.SYMTYPE, \"./e/../../ok.txt\")\n"
                 "add(\"via\", tarfile.SYMTYPE, \"abs/../x\")\n"
                 "add(\"hard\", tarfile.LNKTYPE, \"../elsewhere/x\")\n"
                 "add(\"hardabs\", tarfile.LNKTYPE, sys.argv[1])\n"
                 "t.close()' " + q(outside)),
              0);
    // The same kinds of link in a zip, where unzip does not list targets.
    make("mkdir zd && ln -s " + q(outside) + " zd/abs && ln -s ../../elsewhere/x zd/up"
         " && ln -s ../top.txt zd/in && zip -qry ../links.zip zd top.txt");
    struct Case {
        const char *archive, *member;
        // True where the link must be written and the run end with 0, false where neither may
        // happen.
        bool written;
    } cases[] = {
        {"links.tar", "abs", false},       {"links.tar", "d/up", false},
        {"links.tar", "d/in", true},       {"links.tar", "d/round", true},
        {"links.tar", "via", false},       {"links.tar", "hard", false},
        {"links.tar", "hardabs", false},   {"links.zip", "zd/abs", false},
        {"links.zip", "zd/up", false},     {"links.zip", "zd/in", true},
    };
    for (bool bsd : {true, false}) {
        if (!bsd)
            without_bsdtar();
        else if (!have("bsdtar"))
            continue;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.archive) + " " + c.member + (bsd ? " bsdtar" : " tar, unzip"));
            sh("rm -rf out && mkdir out");
            ScriptRun r = rx("out", "x " + full(c.archive) + " " + q(c.member));
            FileStatus st;
            // lstat looks at the link itself. Following it would report d/in as absent, since its
            // target ok.txt was not extracted into the emptied out/.
            bool there = plat_lstat((dir + "/out/" + c.member).c_str(), st) == 0;
            EXPECT_EQ(there, c.written) << err();
            EXPECT_EQ(r.status == 0, c.written) << err();
            // GNU tar cuts "../" and "/" off a hard link's target itself;
            // the links of every other case are refused by the script.
            if (!c.written && (bsd || std::string(c.member).rfind("hard", 0) != 0)) {
                EXPECT_NE(err().find("refused"), std::string::npos) << err();
            }
            ASSERT_EQ(plat_lstat(outside.c_str(), st), 0);
            // A hard link made under whatever name would raise the count to 2, even if the lstat
            // above had missed it.
            EXPECT_EQ(st.nlink, 1u) << "no second name for the outside file";
        }
        // A list with a bad link among good members writes the good ones.
        sh("rm -rf out && mkdir out");
        // The bad link stands between two good members, so this also checks that the script goes
        // on after a refusal.
        write_file(dir + "/list", "ok.txt\nabs\nd/in\n");
        EXPECT_EQ(rx("out", "x " + full("links.tar") + " @" + full("list")).status, 1);
        EXPECT_EQ(read_file(dir + "/out/ok.txt"), "in");
        EXPECT_TRUE(plat_is_link((dir + "/out/d/in").c_str()));
        EXPECT_FALSE(plat_exists((dir + "/out/abs").c_str()));
        EXPECT_EQ(read_file(outside), "outside");
    }
}

// Archive and member names that start with "-" are names, never options
// of the tools ("-d" is unzip's target directory, "-C" tar's).
TEST_F(RxAuto, NamesThatLookLikeOptions)
{
    // The "./" and "--" keep the tools that build the archives from reading these names as
    // options; the members are stored as plain "-d" and "-C".
    make("printf a > ./-d && mkdir ./-C && printf c > ./-C/f && tar -cf ../-a.tar -- -d -C"
         " && zip -qr ../-a.zip -- -d -C");
    for (bool bsd : {true, false}) {
        if (!bsd)
            without_bsdtar();
        else if (!have("bsdtar"))
            continue;
        for (const char *name : {"-a.tar", "-a.zip"}) {
            SCOPED_TRACE(std::string(name) + (bsd ? " bsdtar" : " tar, unzip"));
            // Listing gives the bare archive name, which starts with "-". The extractions below
            // use its absolute path, so there it is only the member names that look like options.
            ScriptRun top = rx("", std::string("v ") + name);
            EXPECT_EQ(top.status, 0) << err();
            EXPECT_EQ(sorted(top.out), "NAME:-C/|SIZE:0||NAME:-d|SIZE:1||");
            EXPECT_EQ(rx("", std::string("v ") + name + " -C/").out, "NAME:f\nSIZE:1\n\n");
            sh("rm -rf out && mkdir out");
            EXPECT_EQ(rx("out", "x " + full(name) + " -d").status, 0) << err();
            EXPECT_EQ(rx("out", "x " + full(name) + " -C").status, 0) << err();
            EXPECT_EQ(read_file(dir + "/out/-d"), "a");
            EXPECT_EQ(read_file(dir + "/out/-C/f"), "c");
        }
    }
}

TEST_F(RxAuto, FailsCleanly)
{
    make("tar -czf ../good.tgz *");
    // cut.tgz starts as a true gzip file and ends early; text.zip has the suffix of an archive and
    // the content of none.
    ASSERT_EQ(sh("head -c 80 good.tgz > cut.tgz && printf 'not an archive\\n' > text.zip"), 0);
    for (bool bsd : {true, false}) {
        if (!bsd)
            without_bsdtar();
        else if (!have("bsdtar"))
            continue;
        // Besides unreadable and missing archives there are wrong calls: "q" is no command, "v"
        // alone lacks its archive, and the last has one argument too many. good.tgz itself is
        // readable, so those two failures come from the call.
        for (const char *args : {"v cut.tgz", "V text.zip", "v no_such.tar", "x cut.tgz docs", "q good.tgz",
                                 "v", "v good.tgz a b"}) {
            SCOPED_TRACE(std::string(args) + (bsd ? " bsdtar" : " tar, unzip"));
            ScriptRun r = rx("", args);
            EXPECT_EQ(r.status, 1);
            // Nothing may reach standard output before a failure, or a reader of the listing would
            // get part of one.
            EXPECT_EQ(r.out, "");
            std::string e = err();
            // rfind from position 0 can match only at the very start, so this tests a prefix: the
            // message must open with the script's name, not with that of a tool.
            EXPECT_EQ(e.rfind("rx_auto: ", 0), 0u) << e;
            EXPECT_EQ(e.back(), '\n');
        }
    }
}

TEST_F(RxAuto, KeepsItsIndexInTheTemporaryList)
{
    make("tar -cf ../a.tar *");
    std::string list = dir + "/list.zel";
    // The script inherits this through the shell that rx starts.
    plat_set_env("RX_TEMP_LIST", list.c_str());
    std::string first = rx("", "v a.tar").out;
    ASSERT_TRUE(plat_exists(list.c_str()));
    // The kept index answers while the archive is unchanged ...
    std::string kept = read_file(list);
    // No archive holds a member "ghost", so it can appear in a listing only if the script answered
    // from this file.
    write_file(list, kept + "f\t7\tghost\tghost\n");
    // The archive's time is moved far back, behind that of the index. The index still has to
    // answer, so an archive older than its index counts as unchanged.
    ASSERT_EQ(sh("touch -d '2000-01-01' a.tar"), 0);
    EXPECT_NE(rx("", "v a.tar").out.find("NAME:ghost\nSIZE:7\n\n"), std::string::npos);
    // ... and is made again once it changes or another archive is asked.
    make("tar -cf ../a.tar top.txt");
    // An answer from the old index would still show ghost and the other members of the first
    // a.tar.
    EXPECT_EQ(rx("", "v a.tar").out, "NAME:top.txt\nSIZE:3\n\n");
    make("tar -cf ../b.tar docs");
    // The index in place was made for a.tar, so it must not answer for b.tar.
    EXPECT_EQ(rx("", "v b.tar").out, "NAME:docs/\nSIZE:0\n\n");
    EXPECT_NE(first, "");
}

} // namespace
