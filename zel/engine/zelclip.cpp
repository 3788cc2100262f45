// The file clipboard and its file, zel.clp.
#include "zelclip.h"

#include "dkstring.h"
#include "platform.h"
#include "zelstate.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace {

// The mode value itself is the index here, for writing and for parsing, so the order must follow
// CM_COPY and CM_MOVE. The words are the file format: with one changed, files already saved would
// load as damaged.
const char *const MODE_WORDS[] = {"copy", "move"};

// The clipboard of a run whose state directory is not kept.
Clipboard memory_clipboard;

// Saving and parsing share this test, so a path that clipboard_save accepts is also accepted when
// the file is read back.
bool usable_path(const std::string &path)
{
    return !path.empty() && path[0] == '/' && path.find('\n') == std::string::npos &&
           path.find('\0') == std::string::npos;
}

// The mode of a first line, or -1.
int mode_of_word(const std::string &word)
{
    for (int m = CM_COPY; m <= CM_MOVE; m++)
        if (word == MODE_WORDS[m])
            return m;
    return -1;
}

// The whole of a regular file, at most CLIP_MAX_BYTES: 0, an error number,
// or CLIP_DAMAGED when it is larger.
int read_text(const char *path, std::string &text)
{
    int err = plat_read_regular(path, CLIP_MAX_BYTES, text);
    return err == EFBIG ? CLIP_DAMAGED : err;
}

} // namespace

std::string clipboard_text(const Clipboard &clip)
{
    // A mode other than CM_MOVE is written as "copy", which also keeps the index inside the table.
    std::string text = MODE_WORDS[clip.mode == CM_MOVE ? CM_MOVE : CM_COPY];
    text += '\n';
    for (const std::string &p : clip.paths) {
        text += p;
        text += '\n';
    }
    return text;
}

bool clipboard_parse(const std::string &text, Clipboard &clip)
{
    clip = Clipboard();
    if (text.empty())
        return true;
    // A file that does not end its last line was cut short by whoever
    // wrote it: its last path may be a part of one.
    if (text.back() != '\n' || text.find('\0') != std::string::npos)
        return false;
    // The text is known to end in a line feed, so neither this search nor the one in the loop can
    // fail. For "move\n/a\n/b\n" end is 4, the paths start at 5 and 8, and the loop stops at start
    // 11, the size.
    size_t end = text.find('\n');
    int mode = mode_of_word(text.substr(0, end));
    if (mode < 0)
        return false;
    for (size_t start = end + 1; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        std::string path = text.substr(start, end - start);
        if (!usable_path(path)) {
            // One bad line rejects the whole text, so the paths already collected go too.
            clip = Clipboard();
            return false;
        }
        clip.paths.push_back(std::move(path));
    }
    clip.mode = mode;
    return true;
}

int clipboard_load(const char *path, Clipboard &clip)
{
    clip = Clipboard();
    FileStatus st;
    int err = plat_stat(path, st);
    if (err == ENOENT)
        return 0;
    if (err)
        return err;
    std::string text;
    if ((err = read_text(path, text)) != 0)
        return err;
    return clipboard_parse(text, clip) ? 0 : CLIP_DAMAGED;
}

int clipboard_save(const char *path, const Clipboard &clip)
{
    // All paths are checked before the file is touched, because a single bad line would make
    // clipboard_parse refuse everything.
    for (const std::string &p : clip.paths)
        if (!usable_path(p))
            return EINVAL;
    std::string text = clipboard_text(clip);
    return plat_replace_file(path, text.data(), text.size());
}

int clipboard_fetch(Clipboard &clip)
{
    if (!state_kept || clipboard_file.length() == 0) {
        clip = memory_clipboard;
        return 0;
    }
    return clipboard_load(clipboard_file.c_text(), clip);
}

int clipboard_store(const Clipboard &clip)
{
    // This condition must stay the same as in clipboard_fetch, or a stored clipboard would be
    // looked for in the other place.
    if (!state_kept || clipboard_file.length() == 0) {
        memory_clipboard = clip;
        return 0;
    }
    return clipboard_save(clipboard_file.c_text(), clip);
}

int clipboard_take(Clipboard &clip, int mode, const std::vector<std::string> &paths)
{
    clip = Clipboard();
    clip.mode = mode == CM_MOVE ? CM_MOVE : CM_COPY;
    int left_out = 0;
    for (const std::string &p : paths) {
        // Only line feeds are filtered here; a relative path passes and makes clipboard_save
        // answer EINVAL.
        if (p.find('\n') != std::string::npos) {
            left_out++;
            continue;
        }
        clip.paths.push_back(p);
    }
    return left_out;
}

int clipboard_present(const Clipboard &clip, std::vector<std::string> &present)
{
    // Cleared before clip is read, so present must not be clip.paths itself.
    present.clear();
    int gone = 0;
    for (const std::string &p : clip.paths) {
        if (plat_exists(p.c_str()))
            present.push_back(p);
        else
            gone++;
    }
    return gone;
}

void clipboard_drop(Clipboard &clip, const std::vector<std::string> &moved)
{
    // Paths match by exact text, and every duplicate goes: /a, /b, /a with /a moved leaves /b.
    // Only clip changes; the caller stores it.
    std::unordered_set<std::string> gone(moved.begin(), moved.end());
    std::vector<std::string> kept;
    for (std::string &p : clip.paths)
        if (!gone.count(p))
            kept.push_back(std::move(p));
    clip.paths = std::move(kept);
}
