/*
 * Returns a string literal, which the caller must not free.
 */
#include "platform/PlatformInfo.h"

namespace platform {
const char* layerVersion() { return "1"; }
} // namespace platform
