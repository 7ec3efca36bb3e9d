#pragma once
// Edit > Detect Hardware: finds the acquisition card (Detect Card) or the pod (Detect Pod) and points
// "Hardware"/"Hw" and "Hw0"/"Address" at it, offering a restart when the configuration changed.
// Window-free: the questions go through the message-box service, the device list, the ping and the
// restart through the seams below.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

// Strings of the detection commands.
constexpr UINT IDS_RESTART_NOW = 62518;
constexpr UINT IDS_NON_CARD_HARDWARE = 62519;
constexpr UINT IDS_NO_HARDWARE_CONFIGURED = 62520;
constexpr UINT IDS_NO_HARDWARE_ASK = 62521;
constexpr UINT IDS_HARDWARE_CONFIGURED = 62522;
constexpr UINT IDS_HARDWARE_NOT_CONFIGURED = 62523;
constexpr UINT IDS_NO_DEVICE_NUMBER = 62524;
constexpr UINT IDS_NON_POD_HARDWARE = 62530;

struct DetectionSeams {
    // Lists the program's cards (devices, capacity, count out, flag, 1, 1).
    std::function<BOOL(int*, int, int*, int, int, int)> listDevices;
    // USB pods present.
    std::function<int()> usbCountPresent;
    // Echo requests to a dotted address (host, count, error out): the replies.
    std::function<int(const QString&, int, QString*)> ping;
    // Starts the program again.
    std::function<void()> restart;
    QString computerName;
    QString appName;
};

namespace hwdetect {

// The seams of the running program: the hardware library's device list (after loading the card
// module so that its enumerator is registered), the system's ICMP echo, this computer's name and the
// application's restart.
DetectionSeams systemSeams();
// Loads the card module "MIREL" once, so its device enumerator answers; false when it is not there.
bool loadCardModule();

// The three instrument addresses the pod probe tries, in order ("Hardware"/"PodAddress1" to 3).
QStringList podAddresses();

void DetectCard(const DetectionSeams& seams);
void DetectPod(const DetectionSeams& seams);

} // namespace hwdetect
