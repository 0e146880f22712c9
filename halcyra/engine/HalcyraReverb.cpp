#include "HalcyraEngine.h"
