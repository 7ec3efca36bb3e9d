#pragma once
// Version of the platform layer, so every module can check it links the one it was built with.
namespace platform {
const char* layerVersion();
}
