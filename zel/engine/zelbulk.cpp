// Bulk rename: the edited names checked, ordered so that no rename lands on
// a name still in use, and carried out.
#include "zelbulk.h"

#include "platform.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

int bulk_names_text(const std::vector<std::string> &names, std::string &text)
{
    text.clear();
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i].find('\n') != std::string::npos) {
            text.clear();
            return int(i);
        }
        text += names[i];
        text += '\n';
    }
    return -1;
}

std::vector<std::string> bulk_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

namespace {

std::string dir_of(const std::string &path)
{
    size_t k = path.rfind('/');
    return k == std::string::npos ? std::string() : path.substr(0, k + 1);
}

std::string_view base_of(const std::string &path)
{
    size_t k = path.rfind('/');
    return k == std::string::npos ? std::string_view(path) : std::string_view(path).substr(k + 1);
}

bool valid_name(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

using NameIndex = std::unordered_map<std::string, int>;

// The planning of one run: which lines still take part, and the names they
// leave and take.
struct Planner {
    const BulkTaken &taken;
    BulkPlan plan;
    std::vector<bool> pending;
    std::unordered_set<std::string> listed;   // every old name
    NameIndex leaving;                         // old name -> pending line
    NameIndex taking;                          // new name -> pending line
    int temp_count = 0;

    void fail(int line, BulkWhy why)
    {
        pending[size_t(line)] = false;
        plan.failed.push_back({line, why, 0, {}});
    }

    // -1 when no pending line has that name as its old (or new) one.
    static int line_of(const NameIndex &index, const std::string &name)
    {
        auto at = index.find(name);
        return at == index.end() ? -1 : at->second;
    }
};

// Unchanged lines drop out; bad names and a second line for the same old
// name fail.
void check_names(Planner &p, const std::vector<std::string> &names)
{
    const std::vector<std::string> &old = p.plan.from;
    for (size_t i = 0; i < old.size(); i++) {
        p.plan.to.push_back(dir_of(old[i]) + names[i]);
        bool fresh = p.listed.insert(old[i]).second;
        if (names[i] == base_of(old[i]))
            continue;
        if (!valid_name(names[i]))
            p.plan.failed.push_back({int(i), BulkWhy::invalid, 0, {}});
        else if (!fresh)
            p.plan.failed.push_back({int(i), BulkWhy::twice, 0, {}});
        else
            p.pending[i] = true;
    }
}

// Every line whose new name another pending line also takes fails.
void check_twice(Planner &p)
{
    std::unordered_map<std::string, int> count;
    for (size_t i = 0; i < p.pending.size(); i++)
        if (p.pending[i])
            count[p.plan.to[i]]++;
    for (size_t i = 0; i < p.pending.size(); i++)
        if (p.pending[i] && count[p.plan.to[i]] > 1)
            p.fail(int(i), BulkWhy::twice);
}

void index_pending(Planner &p)
{
    for (size_t i = 0; i < p.pending.size(); i++) {
        if (!p.pending[i])
            continue;
        p.leaving[p.plan.from[i]] = int(i);
        p.taking[p.plan.to[i]] = int(i);
    }
}

bool occupied(const Planner &p, const std::string &name)
{
    int leaver = Planner::line_of(p.leaving, name);
    if (leaver >= 0 && p.pending[size_t(leaver)])
        return false;
    return p.listed.count(name) || p.taken(name);
}

// A new name that is there and is not given up fails its line; that line's
// old name then stays, which fails the line that wanted it, and so on.
void check_taken(Planner &p)
{
    std::vector<int> stays;
    for (size_t i = 0; i < p.pending.size(); i++) {
        if (p.pending[i] && occupied(p, p.plan.to[i])) {
            p.fail(int(i), BulkWhy::exists);
            stays.push_back(int(i));
        }
    }
    while (!stays.empty()) {
        int line = stays.back();
        stays.pop_back();
        int next = Planner::line_of(p.taking, p.plan.from[size_t(line)]);
        if (next >= 0 && p.pending[size_t(next)]) {
            p.fail(next, BulkWhy::exists);
            stays.push_back(next);
        }
    }
}

// The line that must move before `line` can: the one leaving its new name.
int blocker(const Planner &p, int line)
{
    int k = Planner::line_of(p.leaving, p.plan.to[size_t(line)]);
    return k >= 0 && p.pending[size_t(k)] ? k : -1;
}

// The line waiting for `line` to leave its old name.
int waiter(const Planner &p, int line)
{
    int k = Planner::line_of(p.taking, p.plan.from[size_t(line)]);
    return k >= 0 && p.pending[size_t(k)] ? k : -1;
}

void add_step(Planner &p, int line, BulkStepKind kind, const std::string &from, const std::string &to)
{
    p.plan.steps.push_back({from, to, line, kind});
}

// From a line whose new name is free, each line that waits for the one
// before it, until a line nobody waits for (or stop, closing a cycle).
void walk_chain(Planner &p, int line, int stop, std::vector<bool> &done)
{
    for (; line >= 0 && line != stop && !done[size_t(line)]; line = waiter(p, line)) {
        done[size_t(line)] = true;
        add_step(p, line, BulkStepKind::direct, p.plan.from[size_t(line)], p.plan.to[size_t(line)]);
    }
}

std::string temp_name(Planner &p, const std::string &dir)
{
    for (;;) {
        std::string name = dir + ".zel-bulk-" + std::to_string(p.temp_count++);
        if (!p.listed.count(name) && !p.taking.count(name) && !p.taken(name))
            return name;
    }
}

// A cycle opens by moving its first line aside, runs as a chain, and the
// line moved aside takes its new name last.
void break_cycle(Planner &p, int line, std::vector<bool> &done)
{
    const std::string &from = p.plan.from[size_t(line)];
    std::string temp = temp_name(p, dir_of(from));
    done[size_t(line)] = true;
    add_step(p, line, BulkStepKind::to_temp, from, temp);
    walk_chain(p, waiter(p, line), line, done);
    add_step(p, line, BulkStepKind::from_temp, temp, p.plan.to[size_t(line)]);
}

void order_steps(Planner &p)
{
    std::vector<bool> done(p.pending.size(), false);
    for (size_t i = 0; i < p.pending.size(); i++)
        if (p.pending[i] && blocker(p, int(i)) < 0)
            walk_chain(p, int(i), -1, done);
    // What is left waits in circles only.
    for (size_t i = 0; i < p.pending.size(); i++)
        if (p.pending[i] && !done[i])
            break_cycle(p, int(i), done);
}

} // namespace

BulkPlan plan_bulk_rename(const std::vector<std::string> &old, const std::vector<std::string> &names,
                          const BulkTaken &taken)
{
    Planner p{taken, {}, std::vector<bool>(old.size(), false), {}, {}, {}, 0};
    p.plan.from = old;
    check_names(p, names);
    check_twice(p);
    index_pending(p);
    check_taken(p);
    order_steps(p);
    std::stable_sort(p.plan.failed.begin(), p.plan.failed.end(),
                     [](const BulkFailure &a, const BulkFailure &b) { return a.line < b.line; });
    return p.plan;
}

namespace {

void record_done(BulkResult &r, const std::string &from, const std::string &to)
{
    FileStatus st;
    BulkRenamed done{from, to, 0, 0};
    if (plat_lstat(to.c_str(), st) == 0) {
        done.dev = st.dev;
        done.ino = st.ino;
    }
    r.done.push_back(done);
}

// A cycle that could not close: the file goes back to its old name, or,
// when that is taken meanwhile, stays under the temporary one (recorded, so
// that it can still be found and undone).
void put_back(BulkResult &r, const BulkPlan &plan, const BulkStep &step, int err)
{
    const std::string &old = plan.from[size_t(step.line)];
    BulkFailure f{step.line, BulkWhy::system, err, {}};
    if (plat_rename_new(step.from.c_str(), old.c_str()) != 0) {
        f.left_at = step.from;
        record_done(r, old, step.from);
    }
    r.failed.push_back(f);
}

} // namespace

BulkResult carry_out_bulk_rename(const BulkPlan &plan)
{
    BulkResult r;
    r.failed = plan.failed;
    std::unordered_set<int> broken;
    for (const BulkStep &step : plan.steps) {
        if (broken.count(step.line))
            continue;
        int err = plat_rename_new(step.from.c_str(), step.to.c_str());
        if (err != 0 && step.kind == BulkStepKind::from_temp) {
            put_back(r, plan, step, err);
        } else if (err != 0) {
            broken.insert(step.line);
            r.failed.push_back({step.line, BulkWhy::system, err, {}});
        } else if (step.kind != BulkStepKind::to_temp) {
            r.renamed++;
            record_done(r, plan.from[size_t(step.line)], step.to);
        }
    }
    return r;
}
