#include "TestOtherPlugin.h"
