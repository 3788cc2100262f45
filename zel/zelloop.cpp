// The key loop and the key table.
#include "zelloop.h"
