/*
 * Looks for an acquisition card or a pod, compares the find with the stored type and address, asks
 * the user and writes back only what differs. Both detections read the current values first,
 * change copies of them, and pass the old and new pairs to writeAndOfferRestart, where the profile
 * is written. The device list, the USB count, the ping and the restart are reached through
 * DetectionSeams. systemSeams fills these except for restart, which the caller has to set if a Yes
 * to the restart question is to do anything.
 */
#include "HardwareDetection.h"

#include "shell/PingHost.h"

#include "outside/quibo/CHwNet.h"

#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"

#include <QSysInfo>

#include <cstdlib>

namespace {

// Texts with "%1" go through withAppName, which replaces each occurrence; texts with "%s" go
// through formatted, which fills them in order. A changed text has to keep the placeholders its
// caller fills.
const StringTableRegistrar g_strings{
    {IDS_RESTART_NOW,
     "You need to close and re-start the application for the changes to take effect\n\nDo you "
     "wish to re-start the application now ?"},
    {IDS_NON_CARD_HARDWARE,
     "System currently setup for non-%1 PCI hardware!\n\nDo you wish to re-configure for "
     "%1 hardware ?\n\nWARNING: this will disable support for other hardware"},
    {IDS_NO_HARDWARE_CONFIGURED,
     "No %1 hardware detected and system already configured\ncorrectly for hardware "
     "simulation / analysis only mode"},
    {IDS_NO_HARDWARE_ASK,
     "No %1 hardware detected!\n\nDo you wish to configure system for hardware simulation / "
     "analysis only mode ?"},
    {IDS_HARDWARE_CONFIGURED, "%s hardware detected (ID=%s) and system already correctly configured"},
    {IDS_HARDWARE_NOT_CONFIGURED,
     "%s hardware detected (ID=%s) but system currently not configured correctly "
     "(using ID=%s)\n\nDo you wish to configure system to use the detected hardware "
     "?%s"},
    {IDS_NO_DEVICE_NUMBER, "\n\nWARNING:Hardware DeviceNumber not defined in registry - default assumed!"},
    {IDS_NON_POD_HARDWARE,
     "System currently setup for non-%1 pod hardware!\n\nDo you wish to re-configure for "
     "%1 hardware ?\n\nWARNING: this will disable support for other hardware"},
};

const QString kHardware = QStringLiteral("Hardware");
const QString kHw = QStringLiteral("Hw");
const QString kHw0 = QStringLiteral("Hw0");
const QString kAddress = QStringLiteral("Address");
const QString kCard = QStringLiteral("MIREL");
const QString kPod = QStringLiteral("OKAPO");
const QString kThirdPod = QStringLiteral("POD");
constexpr int kCardCapacity = 9;
constexpr int kPingTries = 3;
// Cancel has the same effect as No, because yes() accepts IDYES alone.
constexpr UINT kQuestion = MB_YESNOCANCEL | MB_ICONQUESTION;

// The string's "%1" stand for the application's name.
QString withAppName(UINT id, const QString& appName) {
    return loadString(id).replace(QLatin1String("%1"), appName);
}

// The string's "%s" in order, as the C formatting fills them.
QString formatted(UINT id, const QStringList& args) {
    QString text = loadString(id);
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        // Inserted arguments are not scanned again, so a "%s" inside an address stays as it is. A
        // placeholder without an argument becomes empty, and a lone "%" is copied.
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('s')) {
            out += next < args.size() ? args[next] : QString();
            ++next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool yes(const QString& text) {
    return messageBox(text, kQuestion) == IDYES;
}

void inform(const QString& text) {
    messageBox(text, MB_OK | MB_ICONINFORMATION);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Writes what changed, and offers the restart when anything was written.
void writeAndOfferRestart(const QString& type, const QString& newType, const QString& address,
                          const QString& newAddress, const DetectionSeams& seams) {
    // Type and address are compared separately, so a new address alone leaves "Hw" untouched.
    bool written = false;
    if (newType != type) {
        Profile::writeString(kHardware, kHw, newType);
        written = true;
    }
    if (newAddress != address) {
        Profile::writeString(kHw0, kAddress, newAddress);
        written = true;
    }
    // The values are already written at this point; any answer but Yes keeps them and leaves the
    // program running.
    if (written && messageBox(IDS_RESTART_NOW, MB_YESNOCANCEL | MB_ICONSTOP) == IDYES && seams.restart)
        seams.restart();
}

bool answers(const DetectionSeams& seams, const QString& host) {
    if (host.isEmpty() || !seams.ping)
        return false;
    // Sends one echo per try and stops at the first reply, so only a silent host costs all three
    // tries.
    for (int i = 0; i < kPingTries; ++i) {
        QString error;
        if (seams.ping(host, 1, &error) > 0)
            return true;
    }
    return false;
}

} // namespace

namespace hwdetect {

bool loadCardModule() {
    // The static makes this a single attempt: a failed load is remembered too, and later calls
    // answer false without trying again.
    static const bool loaded = PluginLoader::load(kCard) != nullptr;
    return loaded;
}

DetectionSeams systemSeams() {
    DetectionSeams s;
    s.listDevices = [](int* devices, int capacity, int* count, int flag, int a, int b) {
        // The result is ignored, so the listing is still asked when the module is absent.
        loadCardModule();
        return CHwNet::VaxoListDevices(devices, capacity, count, flag, a, b);
    };
    s.usbCountPresent = [] { return CHwNet::USBCountPresent(nullptr); };
    s.ping = [](const QString& host, int count, QString* error) {
        return PingHost(host.toLatin1().constData(), count, error);
    };
    // This name doubles as an address: DetectPod stores it for simulation mode, and both
    // detections compare the stored address with it.
    s.computerName = QSysInfo::machineHostName().left(256);
    WinApp* app = WinApp::instance();
    s.appName = app ? app->appName() : QString();
    return s;
}

QStringList podAddresses() {
    static const char* const defaults[] = {"192.168.1.200", "192.168.0.200", "169.254.1.200"};
    QStringList out;
    // The list has three entries in every case, which DetectPod's fixed indexes rely on. A blank
    // setting is trimmed to an empty string, which answers() skips without a ping.
    for (int i = 0; i < 3; ++i)
        out << Profile::getString(kHardware, QStringLiteral("PodAddress%1").arg(i + 1),
                                  QString::fromLatin1(defaults[i]))
                   .trimmed();
    return out;
}

// Type and address are settled by separate questions. A type change accepted first is therefore
// written even if the address question is then declined.
void DetectCard(const DetectionSeams& seams) {
    const QString type = Profile::getString(kHardware, kHw, QStringLiteral("*")).toUpper();
    QString newType = type;
    const QString address = Profile::getString(kHw0, kAddress, QString());
    QString newAddress = address;
    // An address without leading digits, such as a host name, reads as 0 and would look like
    // device 0; isComputer tells the two apart.
    const int n = std::atoi(address.toLatin1().constData());
    const bool isComputer = sameName(address, seams.computerName);

    // A type shorter than three characters, such as the default "*", raises no question and is
    // kept.
    if (type != kCard && type.size() >= 3 && yes(withAppName(IDS_NON_CARD_HARDWARE, seams.appName)))
        newType = kCard;

    int devices[kCardCapacity] = {};
    int count = 0;
    if (seams.listDevices) {
        // The count of this first call, made with flag 1, is discarded; the list used below comes
        // from the second call with flag 0, and a FALSE from that one counts as no card.
        seams.listDevices(devices, kCardCapacity, &count, 1, 1, 1);
        count = 0;
        if (!seams.listDevices(devices, kCardCapacity, &count, 0, 1, 1))
            count = 0;
    }
    if (count <= 0) {
        // An address of "-1", stored by the question below, lands here on the next run and is
        // reported as configured instead of being asked about again.
        if (n < 0 || isComputer)
            inform(withAppName(IDS_NO_HARDWARE_CONFIGURED, seams.appName));
        else if (yes(withAppName(IDS_NO_HARDWARE_ASK, seams.appName)))
            newAddress = QStringLiteral("-1");
    } else {
        // Only the first card listed is considered. With "3" stored and 3 listed the setup is
        // right; with 5 listed the user is asked whether to store "5".
        const int d = devices[0];
        if (n == d && !isComputer) {
            inform(formatted(IDS_HARDWARE_CONFIGURED, {seams.appName, address}));
        } else {
            // The warning fills the last "%s" of the question; for other device numbers that place
            // stays empty.
            const QString warning = d == 0xFFFF ? loadString(IDS_NO_DEVICE_NUMBER) : QString();
            if (yes(formatted(IDS_HARDWARE_NOT_CONFIGURED,
                              {seams.appName, QString::number(d), address, warning})))
                newAddress = QString::number(uint32_t(d));
        }
    }
    writeAndOfferRestart(type, newType, address, newAddress, seams);
}

void DetectPod(const DetectionSeams& seams) {
    QString type = Profile::getString(kHardware, kHw, QStringLiteral("*")).toUpper();
    // Set before any pod is found, so a No to one of the questions below has to put the old type
    // back.
    QString newType = kPod;
    QString address = Profile::getString(kHw0, kAddress, QString());
    QString newAddress = address;
    bool changed = false;
    bool found = false;

    const QStringList hosts = podAddresses();
    // The first two addresses stand for the same pod type, and the first that answers ends the
    // search.
    for (int i = 0; i < 2 && !found; ++i) {
        if (answers(seams, hosts[i])) {
            newAddress = hosts[i];
            newType = kPod;
            found = changed = true;
        }
    }
    if (!found) {
        if (answers(seams, hosts[2])) {
            newAddress = hosts[2];
            newType = kThirdPod;
            found = changed = true;
        }
        // Checked even if the third address has just answered: a USB pod takes precedence and
        // replaces both address and type.
        if (seams.usbCountPresent && seams.usbCountPresent() > 0) {
            newAddress = QStringLiteral("127.0.0.1");
            newType = kPod;
            found = changed = true;
        }
    }

    // This question does not depend on whether a pod was found.
    if (type != kPod && type.size() >= 3 && !yes(withAppName(IDS_NON_POD_HARDWARE, seams.appName)))
        newType = type;

    const bool isComputer = sameName(address, seams.computerName);
    if (!found) {
        if (isComputer) {
            inform(withAppName(IDS_NO_HARDWARE_CONFIGURED, seams.appName));
        } else if (yes(withAppName(IDS_NO_HARDWARE_ASK, seams.appName))) {
            // The computer's own name marks simulation mode here, and isComputer recognises it on
            // the next run.
            newAddress = seams.computerName;
            changed = true;
        }
    } else if (newAddress == address && !isComputer && sameName(newType, type)) {
        // After a No to the type question newType equals the old type, so an unchanged address
        // ends here as well.
        inform(formatted(IDS_HARDWARE_CONFIGURED, {seams.appName, address}));
    } else if (!yes(
                   formatted(IDS_HARDWARE_NOT_CONFIGURED, {seams.appName, newAddress, address, QString()}))) {
        // With both values back to the old ones writeAndOfferRestart finds no difference, so it
        // neither writes nor asks, although changed is set.
        newType = type;
        newAddress = address;
    }
    // Without a found pod or an accepted simulation mode nothing is written, even if the type
    // question was answered with Yes.
    if (changed)
        writeAndOfferRestart(type, newType, address, newAddress, seams);
}

} // namespace hwdetect
