// A file of engine/time that keeps to what time declares (its own folder and the log).
#include "engine/log/Log.h"
#include "engine/time/Clock.h"
