#pragma once
// The hardware network from the hardware plug-in (export CreateHwNet): the instruments of one
// family and the device enumeration. The application deletes it through the virtual destructor;
// the network owns its hardware objects.
//
// The static device counts answer for the plug-ins loaded in this process: a plug-in that can
// enumerate devices registers a HwDeviceEnumerator (when it is loaded, or while its network exists).
// The counts of all registered enumerators are summed and their lists joined; with none registered
// (no hardware here) they answer no device: counts 0, an empty list and FALSE.
#include "CQuibo.h"

#include "platform/WinTypes.h"

#include <QString>

class CHwNet;

// Device enumeration that a plug-in provides.
struct HwDeviceEnumerator {
    virtual ~HwDeviceEnumerator() = default;
    virtual int VaxoCountPresent() = 0;
    virtual BOOL VaxoListDevices(int* devices, int capacity, int* count, int flag, int a, int b) = 0;
    virtual int USBCountPresent(const char* nameFilter) = 0;
};

class CHwNet {
public:
    virtual ~CHwNet() = default;

    // Opens the network; FALSE: no hardware.
    virtual BOOL Init(int flags) = 0;
    // After a failed Init: what could not be reached, in words for the user (empty when unknown).
    virtual QString GetInitError() const { return QString(); }
    // Hardware object i, or null.
    virtual CQuibo* GetHw(int i) = 0;
    // The family name ("Pod", "Okapo", ...); compared without regard to case by its users.
    virtual const char* GetFamilyName() const = 0;
    virtual BOOL SetMode(int unit, int mode, int arg) = 0;
    virtual BOOL EnableVideo(int unit, int on, int arg) = 0;

    // The program's acquisition cards present.
    static int VaxoCountPresent();
    // Lists at most capacity device numbers of the program's cards into devices, their number in
    // *count; FALSE (count 0) when none is listed.
    static BOOL VaxoListDevices(int* devices, int capacity, int* count, int flag, int a, int b);
    // USB pods present whose name holds nameFilter (null: any).
    static int USBCountPresent(const char* nameFilter = nullptr);

    // Adds an enumerator that the static counts ask (not owned; added once), and removes it again.
    static void AddDeviceEnumerator(HwDeviceEnumerator* enumerator);
    static void RemoveDeviceEnumerator(HwDeviceEnumerator* enumerator);
};

// The hardware plug-in's export.
extern "C" {
typedef CHwNet* (*CreateHwNetFn)();
}
