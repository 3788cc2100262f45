/*
 * Holds the one options object that other units read directly.
 */
#include "zelopt.h"

Options opt;
