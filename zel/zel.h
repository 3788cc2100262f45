// Entry point, global state, file entries and the key loop.
#pragma once

int zel_main(int argc, char **argv);
