// Test hardware plug-in: exports CreateHwNet, which makes a network of one stub hardware object.
#include "StubQuibo.h"

extern "C" CHwNet* CreateHwNet() {
    return new StubHwNet;
}
