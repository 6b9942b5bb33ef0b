// A core unit that uses only the core: the layer check lets it be.
#include "platform/core/Clock.h"
