#include "zelsizes.h"
