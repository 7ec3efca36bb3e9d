/*
 * Answers device questions for the process by asking each registered enumerator in turn and
 * combining the answers. The shared list is guarded by g_mutex, but the calls run on a copy taken
 * under the lock, so a slow enumerator does not block registration.
 */
#include "CHwNet.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex g_mutex;
std::vector<HwDeviceEnumerator*>& enumerators() {
    // Built on first use, so a plug-in may register during static initialisation, whatever the
    // order.
    static std::vector<HwDeviceEnumerator*> list;
    return list;
}
// The registered enumerators as they are now; asked without the lock, so that one may take time.
std::vector<HwDeviceEnumerator*> registered() {
    std::lock_guard lock(g_mutex);
    return enumerators();
}
} // namespace

void CHwNet::AddDeviceEnumerator(HwDeviceEnumerator* enumerator) {
    std::lock_guard lock(g_mutex);
    auto& list = enumerators();
    // A second entry would count the same devices twice.
    if (enumerator && std::find(list.begin(), list.end(), enumerator) == list.end())
        list.push_back(enumerator);
}

void CHwNet::RemoveDeviceEnumerator(HwDeviceEnumerator* enumerator) {
    std::lock_guard lock(g_mutex);
    auto& list = enumerators();
    list.erase(std::remove(list.begin(), list.end(), enumerator), list.end());
}

int CHwNet::VaxoCountPresent() {
    int n = 0;
    // A negative answer counts as 0 and cannot reduce the other enumerators' total.
    for (HwDeviceEnumerator* e : registered())
        n += std::max(e->VaxoCountPresent(), 0);
    return n;
}

BOOL CHwNet::VaxoListDevices(int* devices, int capacity, int* count, int flag, int a, int b) {
    if (count)
        *count = 0;
    if (!devices || capacity <= 0)
        return FALSE;
    int listed = 0;
    for (HwDeviceEnumerator* e : registered()) {
        if (listed >= capacity)
            break;
        int n = 0;
        // Each enumerator writes behind the entries already listed. With capacity 8 and 3 listed,
        // the next gets devices + 3 and room for 5; a reported 9 is cut to 5.
        if (e->VaxoListDevices(devices + listed, capacity - listed, &n, flag, a, b))
            listed += std::clamp(n, 0, capacity - listed);
    }
    if (count)
        *count = listed;
    return listed > 0 ? TRUE : FALSE;
}

int CHwNet::USBCountPresent(const char* nameFilter) {
    int n = 0;
    for (HwDeviceEnumerator* e : registered())
        n += std::max(e->USBCountPresent(nameFilter), 0);
    return n;
}
