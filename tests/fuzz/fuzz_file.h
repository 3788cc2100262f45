// A temporary file holding one fuzz input, for the readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class FuzzFile {
public:
    // The file is made once per process and rewritten for every input.
    FuzzFile()
    {
        const char *dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/zel_fuzz_XXXXXX";
        int fd = mkstemp(path_.data());
        if (fd < 0)
            std::abort();
        close(fd);
    }
    ~FuzzFile() { unlink(path_.c_str()); }

    const char *write(const uint8_t *data, size_t size)
    {
        FILE *f = std::fopen(path_.c_str(), "wb");
        if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
            std::abort();
        return path_.c_str();
    }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};
