// The card hardware plug-in's export, and its device enumeration while the module is loaded.
#include "CardNetwork.h"

namespace {
CardEnumerator g_enumerator;
}

extern "C" __attribute__((visibility("default"))) CHwNet* CreateHwNet() {
    return new CardNetwork;
}
