// printargs OUT [ARG...]: writes the number of ARGs and then every ARG, each
// followed by a newline, into the file OUT. The quoting tests run it through
// the shell to see exactly which arguments a command line produced.
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    FILE *out = std::fopen(argv[1], "w");
    if (!out)
        return 2;
    std::fprintf(out, "%d\n", argc - 2);
    for (int i = 2; i < argc; i++)
        std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? 0 : 2;
}
