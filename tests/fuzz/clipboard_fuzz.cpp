// Reads the fuzz bytes as zel.clp, from a text and from a file: a text that
// is taken is exactly what saving the clipboard writes back; one that is
// refused leaves the clipboard empty.
#include "zelclip.h"

#include "fuzz_file.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile in;
    std::string text(reinterpret_cast<const char *>(data), size);
    Clipboard clip;
    bool taken = clipboard_parse(text, clip);
    Clipboard loaded;
    int r = clipboard_load(in.write(data, size), loaded);
    if (r != (taken ? 0 : CLIP_DAMAGED) || loaded.paths != clip.paths || loaded.mode != clip.mode)
        std::abort();
    if (!taken) {
        if (!clip.paths.empty() || clip.mode != CM_COPY)
            std::abort();
        return 0;
    }
    // An empty text is an empty clipboard, written with its mode line.
    std::string again = clipboard_text(clip);
    if (!text.empty() && again != text)
        std::abort();
    Clipboard back;
    if (!clipboard_parse(again, back) || back.paths != clip.paths || back.mode != clip.mode)
        std::abort();
    return 0;
}
