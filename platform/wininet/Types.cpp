#include "platform/wininet/Types.h"
