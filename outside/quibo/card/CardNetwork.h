#pragma once
// The card's hardware network: one card (hardware object 0) reached through the card simulator's
// shared memory in the user's runtime folder. Its family name "Mirel" keeps the pulse-echo read
// limits of the pod family off.
#include "CHwNet.h"
#include "CardHardware.h"

#include <QString>

#include <memory>

class CardNetwork : public CHwNet {
public:
    ~CardNetwork() override;

    // Connects to the card; FALSE when none answers.
    BOOL Init(int flags) override;
    QString GetInitError() const override { return m_initError; }
    CQuibo* GetHw(int i) override;
    const char* GetFamilyName() const override { return "Mirel"; }
    BOOL SetMode(int unit, int mode, int arg) override;
    // The camera comes with video tracking.
    BOOL EnableVideo(int unit, int on, int arg) override;

private:
    std::unique_ptr<CardHardware> m_hw;
    QString m_initError;
};

// The card's device enumeration, registered while the module is loaded: one card, device number 0,
// while the card simulator answers; none otherwise.
class CardEnumerator : public HwDeviceEnumerator {
public:
    CardEnumerator();
    ~CardEnumerator() override;
    int VaxoCountPresent() override;
    BOOL VaxoListDevices(int* devices, int capacity, int* count, int flag, int a, int b) override;
    int USBCountPresent(const char* nameFilter) override;

    // True when the card answers its request socket now.
    static bool cardAnswers();
};
