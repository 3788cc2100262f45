/*
 * Program entry: hands the command line to zel_main and returns its result.
 */
#include "zel.h"

int main(int argc, char **argv)
{
    return zel_main(argc, argv);
}
