// The layers of the source tree, read from its #include lines: a unit (X.h
// with X.cpp in one folder) may include units of its own layer or of lower
// ones (core <- console <- engine <- screens <- the program), and the units
// must not include each other in a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
    const char *folder;
    const char *name;
};

// Lowest first; a unit may include only units at its own index or below.
const Layer layers[] = {
    {"dklib/core", "core"},
    {"dklib/console", "console"},
    {"zel/engine", "engine"},
    {"zel/screens", "screens"},
    {"zel", "program"},
};

struct Unit {
    int layer = -1;
    std::set<std::string> includes;   // other units' names, as written
};

using Units = std::map<std::string, Unit>;
// A source file's folder (relative to the top), its file name and its text.
struct Source {
    std::string folder, file, text;
};

int layer_of(const std::string &folder)
{
    for (size_t i = 0; i < std::size(layers); i++)
        if (folder == layers[i].folder)
            return int(i);
    return -1;
}

std::string stem(const std::string &file)
{
    return file.substr(0, file.find('.'));
}

// The names of the headers a text includes with quotes, without ".h".
std::vector<std::string> quoted_includes(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 8, "#include") != 0)
            continue;
        size_t open = line.find('"', at), close = line.rfind('"');
        if (open == std::string::npos || close <= open)
            continue;
        std::string name = line.substr(open + 1, close - open - 1);
        if (name.size() > 2 && name.ends_with(".h"))
            out.push_back(name.substr(0, name.size() - 2));
    }
    return out;
}

Units units_of(const std::vector<Source> &sources)
{
    Units units;
    for (const Source &s : sources)
        units[stem(s.file)].layer = layer_of(s.folder);
    for (const Source &s : sources) {
        std::string self = stem(s.file);
        for (const std::string &inc : quoted_includes(s.text))
            if (inc != self && units.count(inc))
                units[self].includes.insert(inc);
    }
    return units;
}

std::string layer_name(int layer)
{
    return layer < 0 ? "?" : layers[layer].name;
}

std::vector<std::string> upward_includes(const Units &units)
{
    std::vector<std::string> found;
    for (const auto &[name, unit] : units)
        for (const std::string &inc : unit.includes) {
            int to = units.at(inc).layer;
            if (to > unit.layer)
                found.push_back(name + " (" + layer_name(unit.layer) + ") includes " + inc + " (" +
                                layer_name(to) + ")");
        }
    return found;
}

// Depth-first search for an include that leads back to a unit still on the
// path; each such include is reported with the circle it closes.
struct CycleSearch {
    const Units &units;
    std::map<std::string, int> state;   // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> found;

    void visit(const std::string &name)
    {
        state[name] = 1;
        path.push_back(name);
        for (const std::string &inc : units.at(name).includes) {
            if (state[inc] == 1)
                found.push_back(circle(inc));
            else if (state[inc] == 0)
                visit(inc);
        }
        path.pop_back();
        state[name] = 2;
    }

    std::string circle(const std::string &back_to) const
    {
        std::string text = path.back() + " -> " + back_to + " closes";
        auto from = std::find(path.begin(), path.end(), back_to);
        for (auto it = from; it != path.end(); ++it)
            text += " " + *it + " ->";
        return text + " " + back_to;
    }
};

std::vector<std::string> include_cycles(const Units &units)
{
    CycleSearch search{units, {}, {}, {}};
    for (const auto &entry : units)
        if (search.state[entry.first] == 0)
            search.visit(entry.first);
    return search.found;
}

std::vector<Source> tree_sources(const fs::path &top)
{
    std::vector<Source> sources;
    for (const Layer &l : layers) {
        for (const auto &e : fs::directory_iterator(top / l.folder)) {
            std::string file = e.path().filename().string();
            if (!e.is_regular_file() || !(file.ends_with(".h") || file.ends_with(".cpp")))
                continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            sources.push_back({l.folder, file, text.str()});
        }
    }
    return sources;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += "  " + l + "\n";
    return out;
}

} // namespace

// The check itself on small made-up trees, so that it is known to find what
// it looks for.
TEST(Layers, TheCheckFindsCirclesAndUpwardIncludes)
{
    std::vector<Source> tree = {
        {"dklib/core", "a.h", "#pragma once\n#include \"b.h\"\n"},
        {"dklib/core", "a.cpp", "#include \"a.h\"\n#include <vector>\n"},
        {"dklib/core", "b.cpp", "  #include \"c.h\" // spaced\n"},
        {"dklib/core", "c.h", "#include \"a.h\"\n#include \"gtest.h\"\n"},
        {"zel/engine", "e.cpp", "#include \"a.h\"\n#include \"s.h\"\n"},
        {"zel/screens", "s.h", "#include \"a.h\"\n"},
        {"zel/engine", "e.h", ""},
    };
    Units units = units_of(tree);
    std::vector<std::string> cycles = include_cycles(units);
    ASSERT_EQ(cycles.size(), 1u) << joined(cycles);
    EXPECT_EQ(cycles[0], "c -> a closes a -> b -> c -> a");
    std::vector<std::string> up = upward_includes(units);
    ASSERT_EQ(up.size(), 1u) << joined(up);
    EXPECT_EQ(up[0], "e (engine) includes s (screens)");
    // Without the closing include and the upward one, nothing is found.
    tree[3].text = "#include <cstdio>\n";
    tree[4].text = "#include \"a.h\"\n";
    units = units_of(tree);
    EXPECT_TRUE(include_cycles(units).empty());
    EXPECT_TRUE(upward_includes(units).empty());
}

TEST(Layers, NoUnitIncludesAHigherLayer)
{
    Units units = units_of(tree_sources(ZEL_SOURCE_DIR));
    ASSERT_GT(units.size(), 40u);
    std::vector<std::string> up = upward_includes(units);
    EXPECT_TRUE(up.empty()) << joined(up);
}

TEST(Layers, NoUnitsIncludeEachOtherInACircle)
{
    Units units = units_of(tree_sources(ZEL_SOURCE_DIR));
    std::vector<std::string> cycles = include_cycles(units);
    EXPECT_TRUE(cycles.empty()) << joined(cycles);
}
