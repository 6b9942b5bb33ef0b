// A data-layer unit that reaches into the user interface: the layer check must refuse it.
#include "platform/core/Clock.h"
#include "platform/ui/Messages.h"
