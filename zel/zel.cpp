#include "zel.h"

#include <cstdio>

int zel_main(int, char **)
{
    std::printf("ZEL v3.01\n");
    return 0;
}
