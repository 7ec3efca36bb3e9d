#include "CHwNet.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<HwDeviceEnumerator*> g_enumerator{nullptr};
}

void CHwNet::SetDeviceEnumerator(HwDeviceEnumerator* enumerator) {
    g_enumerator = enumerator;
}

int CHwNet::VaxoCountPresent() {
    HwDeviceEnumerator* e = g_enumerator;
    return e ? e->VaxoCountPresent() : 0;
}

BOOL CHwNet::VaxoListDevices(int* devices, int capacity, int* count, int flag, int a, int b) {
    if (count)
        *count = 0;
    HwDeviceEnumerator* e = g_enumerator;
    if (!e || !devices || capacity <= 0)
        return FALSE;
    int n = 0;
    const BOOL ok = e->VaxoListDevices(devices, capacity, &n, flag, a, b);
    if (count)
        *count = ok ? std::clamp(n, 0, capacity) : 0;
    return ok;
}

int CHwNet::USBCountPresent(const char* nameFilter) {
    HwDeviceEnumerator* e = g_enumerator;
    return e ? e->USBCountPresent(nameFilter) : 0;
}
