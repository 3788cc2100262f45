// The remembered inputs of the prompts and their file, zel.hst; the results
// of the last file find and theirs, zel.ffr.
#include "zelhist.h"

#include <cstdio>
#include <cstring>

#include "clusters.h"
#include "dkstring.h"

StringArray line_history(64, 64);

namespace {

const int PREFIX_LEN = 9;
const int HISTORY_LIMIT = 10;

void make_prefix(int id, char *prefix)
{
    std::snprintf(prefix, 16, "%8d,", id);
}

bool has_prefix(const char *element, const char *prefix)
{
    return std::strncmp(element, prefix, PREFIX_LEN) == 0;
}

// Position in line_history of the n-th element of an id, or -1.
int history_slot(int id, int n)
{
    char prefix[16];
    make_prefix(id, prefix);
    for (int i = 0; i < line_history.count(); i++) {
        if (!has_prefix(line_history.get(i), prefix))
            continue;
        if (n-- == 0)
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- histories

void history_add(int id, const char *text)
{
    if (!text)
        text = "";
    String element;
    element.format("%8d,", id);
    element.append(text);

    int found = history_find(id, text);
    if (found >= 0)
        line_history.destroy(history_slot(id, found));
    while (history_count(id) > HISTORY_LIMIT - 1)
        line_history.destroy(history_slot(id, history_count(id) - 1));
    line_history.insert(0, element.c_text());
}

const char *history_get(int id, int n)
{
    if (n < 0)
        return nullptr;
    int slot = history_slot(id, n);
    return slot < 0 ? nullptr : line_history.get(slot) + PREFIX_LEN;
}

int history_count(int id)
{
    char prefix[16];
    make_prefix(id, prefix);
    int count = 0;
    for (int i = 0; i < line_history.count(); i++)
        count += has_prefix(line_history.get(i), prefix);
    return count;
}

int history_find(int id, const char *text)
{
    if (!text)
        text = "";
    for (int n = 0;; n++) {
        const char *t = history_get(id, n);
        if (!t)
            return -1;
        if (std::strcmp(t, text) == 0)
            return n;
    }
}

void history_remove(int id, int n)
{
    if (n >= 0) {
        int slot = history_slot(id, n);
        if (slot >= 0)
            line_history.destroy(slot);
        return;
    }
    for (int slot; (slot = history_slot(id, 0)) >= 0;)
        line_history.destroy(slot);
}

int history_load(const char *path)
{
    line_history.destroy_all();
    return line_history.load(path, 512);
}

int history_save(const char *path)
{
    // A text holding a line end would come back as two broken elements, so
    // such texts (paths with a newline in a name) are not written.
    StringArray lines(line_history.count() + 1, 16);
    for (int i = 0; i < line_history.count(); i++) {
        const char *t = line_history.get(i);
        if (!std::strchr(t, '\n') && !std::strchr(t, '\r'))
            lines.append(t);
    }
    return lines.save(path);
}

// ---------------------------------------------------------------- find results

StringArray find_results(64, 64);

void find_results_load(const char *path)
{
    find_results.destroy_all();
    find_results.load(path, 576);
}

int find_results_save(const char *path)
{
    // A line feed in a name would split its line in two when read back.
    StringArray kept(find_results.count() + 1, 64);
    for (int i = 0; i < find_results.count(); i++)
        if (!std::strchr(find_results.get(i), '\n'))
            kept.append(find_results.get(i));
    int r = kept.save(path);
    kept.destroy_all();
    return r;
}
