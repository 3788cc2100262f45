// Directories: path prompt, change directory, history of work paths.
#include "zeldir.h"
