#pragma once
// The pod hardware network: one pod (hardware object 0) at the address the profile names, and the
// device counts of the pod family while the network exists.
#include "CHwNet.h"
#include "PodHardware.h"

#include <QString>

#include <memory>
#include <string>

class PodNetwork : public CHwNet, private HwDeviceEnumerator {
public:
    static constexpr uint16_t DefaultPort = 6000;

    PodNetwork();
    ~PodNetwork() override;

    // Connects to "Hw0"/"Address" (the loop-back address for "-1", an empty text or this computer's
    // name) on port "Hw0"/"Port"; FALSE when no pod answers there.
    BOOL Init(int flags) override;
    QString GetInitError() const override { return m_initError; }
    CQuibo* GetHw(int i) override;
    const char* GetFamilyName() const override { return "Pod"; }
    BOOL SetMode(int unit, int mode, int arg) override;
    // The pod has no camera.
    BOOL EnableVideo(int unit, int on, int arg) override;

    // The host a profile address names.
    static std::string hostFor(const QString& address);

private:
    int VaxoCountPresent() override;
    BOOL VaxoListDevices(int* devices, int capacity, int* count, int flag, int a, int b) override;
    int USBCountPresent(const char* nameFilter) override;

    std::unique_ptr<PodHardware> m_hw;
    QString m_initError;
};
