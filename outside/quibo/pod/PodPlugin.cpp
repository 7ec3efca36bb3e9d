// The pod hardware plug-in's export.
#include "PodNetwork.h"

extern "C" __attribute__((visibility("default"))) CHwNet* CreateHwNet() {
    return new PodNetwork;
}
