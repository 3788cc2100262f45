#include "regexp.h"

#include "dkstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

// The program is a chain of nodes. Each node is an opcode byte, a 16-bit
// offset to the next node (big-endian, 0 for none; backwards for BACK) and
// an operand. The first byte of the program is MAGIC, the first node a
// BRANCH. The whole program stays below 32767 bytes so that every offset
// fits.
//
// Repetition of a single-character atom is a STAR or PLUS node whose operand
// is that atom's node; repetition of anything larger is built from BRANCH,
// BACK and NOTHING nodes, looping back through BACK.

namespace {

enum : unsigned char {
    END = 0,      // end of the program: a match
    BOL = 1,      // start of the text
    EOL = 2,      // end of the text
    ANY = 3,      // any one character
    ANYOF = 4,    // one character of a 256-bit set (operand: 32 bytes)
    BRANCH = 6,   // alternatives: try the operand, else the next BRANCH
    BACK = 7,     // like NOTHING, but the offset points backwards
    EXACTLY = 8,  // a literal string (operand: the characters and a 0)
    NOTHING = 9,  // matches the empty text
    STAR = 10,    // the operand node zero or more times, as often as possible
    PLUS = 11,    // the operand node one or more times
    OPEN = 20,    // OPEN + n: group n starts here (n = 1..15)
    CLOSE = 40,   // CLOSE + n: group n ends here
};

constexpr unsigned char MAGIC = 0234;
constexpr int MAX_PROGRAM = 32767;
constexpr int SET_BYTES = 32;

// What the parser knows about a piece it has compiled.
constexpr int WORST = 0;
constexpr int HASWIDTH = 1; // never matches the empty text
constexpr int SIMPLE = 2;   // one character wide, usable as STAR/PLUS operand
constexpr int SPSTART = 4;  // starts with * or +

const char META[] = "^$.[()|?+*\\";

void print_error(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

RegexErrorHook g_error_hook = print_error;
long g_step_budget = REGEX_STEP_BUDGET;

void report(const char *message)
{
    char text[128];
    std::snprintf(text, sizeof text, "REGEXP ERROR: %s", message);
    g_error_hook(text);
}

bool is_mult(unsigned char c)
{
    return c == '*' || c == '+' || c == '?';
}

bool in_set(const unsigned char *set, unsigned char c)
{
    return set[c >> 3] & (1u << (c & 7));
}

void add_to_set(unsigned char *set, unsigned char c)
{
    set[c >> 3] |= static_cast<unsigned char>(1u << (c & 7));
}

int next_offset(const unsigned char *prog, int at)
{
    return (prog[at + 1] << 8) | prog[at + 2];
}

// The node after the one at 'at', or -1.
int next_node(const unsigned char *prog, int at)
{
    int offset = next_offset(prog, at);
    if (offset == 0)
        return -1;
    return prog[at] == BACK ? at - offset : at + offset;
}

constexpr int operand(int at)
{
    return at + 3;
}

class Compiler {
public:
    explicit Compiler(const char *pattern)
        : parse_(reinterpret_cast<const unsigned char *>(pattern))
    {
        code_.push_back(MAGIC);
    }

    bool run()
    {
        int flags;
        return reg(false, &flags) >= 0 && !failed_;
    }

    const std::vector<unsigned char> &code() const { return code_; }

private:
    const unsigned char *parse_;
    int groups_ = 1;
    std::vector<unsigned char> code_;
    bool failed_ = false;

    int fail(const char *message)
    {
        if (!failed_)
            report(message);
        failed_ = true;
        return -1;
    }

    // Growth is checked on every byte, so offsets inside the program built
    // so far always fit in 16 bits.
    bool room(int bytes)
    {
        if (failed_)
            return false;
        if (static_cast<int>(code_.size()) + bytes >= MAX_PROGRAM) {
            fail("regexp too big");
            return false;
        }
        return true;
    }

    int node(unsigned char op)
    {
        int at = static_cast<int>(code_.size());
        if (!room(3))
            return at;
        code_.insert(code_.end(), {op, 0, 0});
        return at;
    }

    void byte(unsigned char b)
    {
        if (room(1))
            code_.push_back(b);
    }

    // Puts a node in front of the operand that starts at 'at'.
    void insert(unsigned char op, int at)
    {
        if (room(3))
            code_.insert(code_.begin() + at, {op, 0, 0});
    }

    // Sets the next offset of the last node of the chain starting at p.
    void tail(int p, int target)
    {
        if (failed_)
            return;
        int scan = p;
        for (int n; (n = next_node(code_.data(), scan)) >= 0;)
            scan = n;
        int offset = code_[scan] == BACK ? scan - target : target - scan;
        code_[scan + 1] = static_cast<unsigned char>((offset >> 8) & 0xff);
        code_[scan + 2] = static_cast<unsigned char>(offset & 0xff);
    }

    // tail() on the operand of a BRANCH; anything else is left alone.
    void optail(int p, int target)
    {
        if (failed_ || p < 0 || code_[p] != BRANCH)
            return;
        tail(operand(p), target);
    }

    // The whole expression, or the inside of one parenthesised group.
    int reg(bool paren, int *flagp)
    {
        *flagp = HASWIDTH;
        int ret = -1;
        int group = 0;
        if (paren) {
            if (groups_ >= REGEX_SLOTS)
                return fail("too many ()");
            group = groups_++;
            ret = node(static_cast<unsigned char>(OPEN + group));
        }
        for (bool first = true;; first = false) {
            if (!first)
                parse_++; // the '|'
            int flags;
            int br = branch(&flags);
            if (br < 0)
                return -1;
            if (ret >= 0)
                tail(ret, br);
            else
                ret = br;
            if (!(flags & HASWIDTH))
                *flagp &= ~HASWIDTH;
            *flagp |= flags & SPSTART;
            if (*parse_ != '|')
                break;
        }
        int ender = node(paren ? static_cast<unsigned char>(CLOSE + group) : static_cast<unsigned char>(END));
        tail(ret, ender);
        for (int br = ret; br >= 0 && !failed_; br = next_node(code_.data(), br))
            optail(br, ender);
        if (paren) {
            if (*parse_ != ')')
                return fail("unmatched ()");
            parse_++;
        } else if (*parse_ != '\0') {
            return fail(*parse_ == ')' ? "unmatched ()" : "junk on end");
        }
        return failed_ ? -1 : ret;
    }

    // One alternative: a sequence of pieces.
    int branch(int *flagp)
    {
        *flagp = WORST;
        int ret = node(BRANCH);
        int chain = -1;
        while (*parse_ != '\0' && *parse_ != '|' && *parse_ != ')') {
            int flags;
            int latest = piece(&flags);
            if (latest < 0)
                return -1;
            *flagp |= flags & HASWIDTH;
            if (chain < 0)
                *flagp |= flags & SPSTART;
            else
                tail(chain, latest);
            chain = latest;
        }
        if (chain < 0)
            node(NOTHING);
        return failed_ ? -1 : ret;
    }

    // An atom, possibly followed by one repetition operator.
    int piece(int *flagp)
    {
        int flags;
        int ret = atom(&flags);
        if (ret < 0)
            return -1;
        unsigned char op = *parse_;
        if (!is_mult(op)) {
            *flagp = flags;
            return ret;
        }
        if (!(flags & HASWIDTH) && op != '?')
            return fail("*+ operand could be empty");
        *flagp = op != '+' ? (WORST | SPSTART) : (WORST | HASWIDTH);

        if (op == '*' && (flags & SIMPLE)) {
            insert(STAR, ret);
        } else if (op == '*') {
            // x* as (x&|), where & loops back to the start.
            insert(BRANCH, ret);
            optail(ret, node(BACK));
            optail(ret, ret);
            tail(ret, node(BRANCH));
            tail(ret, node(NOTHING));
        } else if (op == '+' && (flags & SIMPLE)) {
            insert(PLUS, ret);
        } else if (op == '+') {
            // x+ as x(&|).
            int loop = node(BRANCH);
            tail(ret, loop);
            tail(node(BACK), ret);
            tail(loop, node(BRANCH));
            tail(ret, node(NOTHING));
        } else {
            // x? as (x|).
            insert(BRANCH, ret);
            tail(ret, node(BRANCH));
            int empty = node(NOTHING);
            tail(ret, empty);
            optail(ret, empty);
        }
        parse_++;
        if (is_mult(*parse_))
            return fail("nested *?+");
        return failed_ ? -1 : ret;
    }

    int atom(int *flagp)
    {
        *flagp = WORST;
        unsigned char c = *parse_++;
        switch (c) {
        case '^':
            return node(BOL);
        case '$':
            return node(EOL);
        case '.':
            *flagp |= HASWIDTH | SIMPLE;
            return node(ANY);
        case '[':
            *flagp |= HASWIDTH | SIMPLE;
            return bracket();
        case '(': {
            int flags;
            int ret = reg(true, &flags);
            if (ret < 0)
                return -1;
            *flagp |= flags & (HASWIDTH | SPSTART);
            return ret;
        }
        case '\0':
        case '|':
        case ')':
            return fail("internal urp"); // the branch loop stops before these
        case '?':
        case '+':
        case '*':
            return fail("?+* follows nothing");
        case '\\': {
            if (*parse_ == '\0')
                return fail("trailing \\");
            int ret = node(EXACTLY);
            byte(*parse_++);
            byte(0);
            *flagp |= HASWIDTH | SIMPLE;
            return ret;
        }
        default:
            parse_--;
            return literal(flagp);
        }
    }

    // A run of ordinary characters. A repetition operator after the run
    // applies to its last character only, so that one is left for the next
    // atom.
    int literal(int *flagp)
    {
        size_t len = std::strcspn(reinterpret_cast<const char *>(parse_), META);
        if (len == 0)
            return fail("internal disaster");
        if (len > 1 && is_mult(parse_[len]))
            len--;
        *flagp |= HASWIDTH;
        if (len == 1)
            *flagp |= SIMPLE;
        int ret = node(EXACTLY);
        for (; len > 0; len--)
            byte(*parse_++);
        byte(0);
        return ret;
    }

    int bracket()
    {
        unsigned char set[SET_BYTES] = {};
        bool negate = *parse_ == '^';
        if (negate)
            parse_++;
        int prev = -1;
        if (*parse_ == ']' || *parse_ == '-') {
            prev = *parse_++;
            add_to_set(set, static_cast<unsigned char>(prev));
        }
        while (*parse_ != '\0' && *parse_ != ']') {
            if (*parse_ != '-') {
                prev = *parse_++;
                add_to_set(set, static_cast<unsigned char>(prev));
                continue;
            }
            parse_++;
            if (*parse_ == ']' || *parse_ == '\0') {
                add_to_set(set, '-');
                prev = '-';
                continue;
            }
            int hi = *parse_++;
            if (prev > hi)
                return fail("invalid [] range");
            for (int ch = prev; ch <= hi; ch++)
                add_to_set(set, static_cast<unsigned char>(ch));
            prev = hi;
        }
        if (*parse_ != ']')
            return fail("unmatched []");
        parse_++;
        if (negate)
            for (unsigned char &b : set)
                b = static_cast<unsigned char>(~b);
        set[0] &= 0xfe; // the end of the text is never a member
        int ret = node(ANYOF);
        for (unsigned char b : set)
            byte(b);
        return ret;
    }
};

// The first characters of each alternative node, worked out once: every
// alternative runs on through the rest of the chain, so walking it afresh
// from each one would double the work with every optional piece of a run
// such as "^?^?^?...".
struct BranchFirst {
    bool ok = false; // stays false while the node is being worked out
    unsigned char set[SET_BYTES] = {};
};
using FirstMemo = std::unordered_map<int, BranchFirst>;

bool first_chars(const unsigned char *prog, int scan, unsigned char *set, int depth, FirstMemo &memo);

bool branch_first_chars(const unsigned char *prog, int scan, unsigned char *set, int depth, FirstMemo &memo)
{
    // References into the map outlive the insertions of the calls below.
    auto [at, fresh] = memo.try_emplace(scan);
    BranchFirst &known = at->second;
    if (fresh) {
        for (int br = scan; br >= 0 && prog[br] == BRANCH; br = next_node(prog, br))
            if (!first_chars(prog, operand(br), known.set, depth + 1, memo))
                return false;
        known.ok = true;
    }
    if (!known.ok)
        return false;
    for (int i = 0; i < SET_BYTES; i++)
        set[i] |= known.set[i];
    return true;
}

// Collects into set every character that can begin a match of the chain at
// scan. False when that cannot be told cheaply, or when the chain can match
// the empty text (then every position, the end included, is a candidate).
bool first_chars(const unsigned char *prog, int scan, unsigned char *set, int depth, FirstMemo &memo)
{
    if (depth > 32)
        return false;
    for (; scan >= 0; scan = next_node(prog, scan)) {
        unsigned char op = prog[scan];
        switch (op) {
        case EXACTLY:
            add_to_set(set, prog[operand(scan)]);
            return true;
        case ANYOF:
            for (int i = 0; i < SET_BYTES; i++)
                set[i] |= prog[operand(scan) + i];
            return true;
        case STAR:
        case PLUS: {
            int rep = operand(scan);
            if (prog[rep] == EXACTLY)
                add_to_set(set, prog[operand(rep)]);
            else if (prog[rep] == ANYOF)
                for (int i = 0; i < SET_BYTES; i++)
                    set[i] |= prog[operand(rep) + i];
            else
                return false;
            if (op == PLUS)
                return true;
            break; // zero times: what follows may begin the match
        }
        case BRANCH:
            return branch_first_chars(prog, scan, set, depth, memo);
        case BOL:
        case NOTHING:
            break;
        default:
            if (op > OPEN && op < OPEN + REGEX_SLOTS)
                break;
            if (op > CLOSE && op < CLOSE + REGEX_SLOTS)
                break;
            return false; // ANY, EOL, END, BACK
        }
    }
    return false;
}

void set_hints(Regexp *r)
{
    const unsigned char *prog = r->program;
    r->anchored = 0;
    r->start_char = -1;
    r->must_offset = 0;
    r->must_len = 0;
    r->must_starts = 0;
    std::memset(r->first_set, 0, sizeof r->first_set);
    FirstMemo memo;
    r->has_first_set = first_chars(prog, 1, r->first_set, 0, memo);
    if (r->has_first_set) {
        int count = 0, last = -1;
        for (int c = 1; c < 256; c++)
            if (in_set(r->first_set, static_cast<unsigned char>(c))) {
                count++;
                last = c;
            }
        if (count == 1)
            r->start_char = last;
    }

    if (next_node(prog, 1) < 0 || prog[next_node(prog, 1)] != END)
        return; // more than one top-level alternative
    int scan = operand(1);
    int head = scan;
    if (prog[scan] == BOL)
        r->anchored = 1;
    // Every literal on the top-level chain has to appear in any match; the
    // longest one makes a fast first filter. Later ones win ties.
    for (; scan >= 0; scan = next_node(prog, scan)) {
        if (prog[scan] != EXACTLY)
            continue;
        int len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(prog + operand(scan))));
        if (len >= r->must_len) {
            r->must_offset = operand(scan);
            r->must_len = len;
        }
    }
    r->must_starts = r->must_len > 0 && r->must_offset == operand(head);
}

// One run of the program over one text; all state lives here, on the stack
// of regex_exec.
class Matcher {
public:
    Matcher(Regexp *r, const unsigned char *text)
        : r_(r), prog_(r->program), bol_(text)
    {
    }

    // True after an error, and after the step budget ran out.
    bool failed() const { return failed_; }

    bool try_at(const unsigned char *at)
    {
        // No slot clearing per try: a slot is only written once the rest of
        // the program has matched, that is, on the successful try.
        input_ = at;
        if (!match(1))
            return false;
        r_->startp[0] = reinterpret_cast<const char *>(at);
        r_->endp[0] = reinterpret_cast<const char *>(input_);
        return true;
    }

private:
    Regexp *r_;
    const unsigned char *prog_;
    const unsigned char *bol_;
    const unsigned char *input_ = nullptr;
    bool failed_ = false;
    long steps_left_ = g_step_budget;

    bool fail(const char *message)
    {
        if (!failed_)
            report(message);
        failed_ = true;
        return false;
    }

    bool match(int scan)
    {
        while (scan >= 0) {
            // Past the budget the text counts as not matching (nested
            // repetitions such as "(a|.+)+" over a line that does not match
            // would otherwise take exponential time).
            if (--steps_left_ < 0) {
                failed_ = true;
                return false;
            }
            if (scan >= r_->size - 2)
                return fail("corrupted pointers");
            int next = next_node(prog_, scan);
            unsigned char op = prog_[scan];
            switch (op) {
            case BOL:
                if (input_ != bol_)
                    return false;
                break;
            case EOL:
                if (*input_ != '\0')
                    return false;
                break;
            case ANY:
                if (*input_ == '\0')
                    return false;
                input_++;
                break;
            case ANYOF:
                if (!in_set(prog_ + operand(scan), *input_))
                    return false;
                input_++;
                break;
            case EXACTLY: {
                const char *lit = reinterpret_cast<const char *>(prog_ + operand(scan));
                const char *in = reinterpret_cast<const char *>(input_);
                if (*lit != *in)
                    return false;
                // strncmp, not memcmp: the text may end inside the literal.
                size_t len = std::strlen(lit);
                if (len > 1 && std::strncmp(lit, in, len) != 0)
                    return false;
                input_ += len;
                break;
            }
            case NOTHING:
            case BACK:
                break;
            case BRANCH:
                if (next < 0 || prog_[next] != BRANCH) {
                    next = operand(scan); // one alternative: no choice to make
                    break;
                }
                for (; scan >= 0 && prog_[scan] == BRANCH; scan = next_node(prog_, scan)) {
                    const unsigned char *save = input_;
                    if (match(operand(scan)))
                        return true;
                    if (failed_)
                        return false;
                    input_ = save;
                }
                return false;
            case STAR:
            case PLUS:
                return repeat_then(scan, next, op == STAR ? 0 : 1);
            case END:
                return true;
            default:
                if (op > OPEN && op < OPEN + REGEX_SLOTS)
                    return group_edge(next, r_->startp[op - OPEN]);
                if (op > CLOSE && op < CLOSE + REGEX_SLOTS)
                    return group_edge(next, r_->endp[op - CLOSE]);
                return fail("memory corruption");
            }
            scan = next;
        }
        return fail("corrupted pointers");
    }

    // Slots are filled on the way back from a successful match, so in a
    // repeated group the last repetition, which returns first, wins.
    bool group_edge(int next, const char *&slot)
    {
        const unsigned char *save = input_;
        if (!match(next))
            return false;
        if (slot == nullptr)
            slot = reinterpret_cast<const char *>(save);
        return true;
    }

    // Takes as many repetitions as possible, then gives them back one at a
    // time until the rest of the program matches.
    bool repeat_then(int scan, int next, int min)
    {
        int next_char = next >= 0 && prog_[next] == EXACTLY ? prog_[operand(next)] : -1;
        const unsigned char *save = input_;
        int count = repeat(operand(scan));
        if (failed_)
            return false;
        while (count >= min) {
            input_ = save + count;
            if (next_char < 0 || *input_ == next_char) {
                if (match(next))
                    return true;
                if (failed_)
                    return false;
            }
            count--;
        }
        return false;
    }

    int repeat(int at)
    {
        const unsigned char *s = input_;
        const unsigned char *arg = prog_ + operand(at);
        switch (prog_[at]) {
        case ANY:
            s += std::strlen(reinterpret_cast<const char *>(s));
            break;
        case EXACTLY:
            while (*s == *arg)
                s++;
            break;
        case ANYOF:
            while (in_set(arg, *s))
                s++;
            break;
        default:
            fail("internal foulup");
            return 0;
        }
        return static_cast<int>(s - input_);
    }
};

} // namespace

void regex_set_error_hook(RegexErrorHook hook)
{
    g_error_hook = hook ? hook : print_error;
}

RegexErrorHook regex_error_hook()
{
    return g_error_hook;
}

long regex_set_step_budget(long steps)
{
    long old = g_step_budget;
    g_step_budget = steps;
    return old;
}

Regexp *regex_compile(const char *pattern)
{
    if (pattern == nullptr) {
        report("NULL argument");
        return nullptr;
    }
    Compiler compiler(pattern);
    if (!compiler.run())
        return nullptr;
    const std::vector<unsigned char> &code = compiler.code();
    void *block = std::malloc(sizeof(Regexp) + code.size());
    if (block == nullptr) {
        report("out of space");
        return nullptr;
    }
    Regexp *r = static_cast<Regexp *>(block);
    std::memset(r, 0, sizeof *r);
    r->size = static_cast<int>(code.size());
    r->program = reinterpret_cast<unsigned char *>(r + 1);
    std::memcpy(r->program, code.data(), code.size());
    set_hints(r);
    return r;
}

int regex_exec(Regexp *prog, const char *text)
{
    if (prog == nullptr || text == nullptr) {
        report("NULL parameter");
        return 0;
    }
    if (prog->size < 1 || prog->program[0] != MAGIC) {
        report("corrupted program");
        return 0;
    }
    for (int i = 0; i < REGEX_SLOTS; i++) {
        prog->startp[i] = nullptr;
        prog->endp[i] = nullptr;
    }
    const char *must = reinterpret_cast<const char *>(prog->program + prog->must_offset);
    const char *hit = prog->must_len > 0 ? std::strstr(text, must) : text;
    if (hit == nullptr)
        return 0;

    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    Matcher m(prog, s);
    if (prog->anchored)
        return m.try_at(s) ? 1 : 0;
    if (prog->must_starts) {
        // Every match begins with the literal: only its occurrences count.
        for (; hit != nullptr; hit = std::strstr(hit + 1, must)) {
            if (m.try_at(reinterpret_cast<const unsigned char *>(hit)))
                return 1;
            if (m.failed())
                return 0;
        }
        return 0;
    }
    if (prog->start_char > 0) {
        const char *c = text;
        while ((c = std::strchr(c, prog->start_char)) != nullptr) {
            if (m.try_at(reinterpret_cast<const unsigned char *>(c)))
                return 1;
            if (m.failed())
                return 0;
            c++;
        }
        return 0;
    }
    if (prog->has_first_set) {
        for (; *s != '\0'; s++) {
            if (!in_set(prog->first_set, *s))
                continue;
            if (m.try_at(s))
                return 1;
            if (m.failed())
                return 0;
        }
        return 0;
    }
    // The expression may match the empty text, so the end is a candidate too.
    for (;; s++) {
        if (m.try_at(s))
            return 1;
        if (m.failed() || *s == '\0')
            return 0;
    }
}

char *regex_group_text(const Regexp *prog, int slot, char *out)
{
    out[0] = '\0';
    if (prog == nullptr || slot < 0 || slot >= REGEX_SLOTS)
        return out;
    const char *start = prog->startp[slot];
    const char *end = prog->endp[slot];
    if (start == nullptr || end == nullptr || end < start)
        return out;
    size_t len = static_cast<size_t>(end - start);
    std::memcpy(out, start, len);
    out[len] = '\0';
    return out;
}

int regex_test(const char *pattern, const char *text)
{
    Regexp *r = regex_compile(pattern);
    if (r == nullptr)
        return 0;
    int found = regex_exec(r, text);
    std::free(r);
    return found;
}

int regex_find(const char *pattern, const char *text)
{
    Regexp *r = regex_compile(pattern);
    if (r == nullptr)
        return -1;
    int offset = regex_exec(r, text) ? static_cast<int>(r->startp[0] - text) : -1;
    std::free(r);
    return offset;
}
