#include "PodNetwork.h"

#include "platform/Profile.h"

#include <QSysInfo>

PodNetwork::PodNetwork() {
    CHwNet::AddDeviceEnumerator(this);
}

// The hardware object goes first: its reader stops and the connection closes here.
PodNetwork::~PodNetwork() {
    CHwNet::RemoveDeviceEnumerator(this);
    m_hw.reset();
}

std::string PodNetwork::hostFor(const QString& address) {
    const QString a = address.trimmed();
    if (a.isEmpty() || a == QLatin1String("-1") ||
        a.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
        return "127.0.0.1";
    return a.toStdString();
}

BOOL PodNetwork::Init(int /*flags*/) {
    m_hw.reset();
    m_initError.clear();
    const std::string host = hostFor(Profile::getString(QStringLiteral("Hw0"), QStringLiteral("Address")));
    const int port = Profile::getInt(QStringLiteral("Hw0"), QStringLiteral("Port"), DefaultPort);
    if (port <= 0 || port > 65535) {
        m_initError = QStringLiteral("The pod's port %1 (\"Hw0\"/\"Port\") is not a TCP port.").arg(port);
        return FALSE;
    }
    auto hw = std::make_unique<PodHardware>();
    hw->setCompressTraces(Profile::getInt(QStringLiteral("Hw0"), QStringLiteral("Compress"), 1) != 0);
    if (!hw->open(host, uint16_t(port))) {
        m_initError = QStringLiteral("No pod answered at %1, port %2.").arg(QString::fromStdString(host)).arg(port);
        return FALSE;
    }
    m_hw = std::move(hw);
    return TRUE;
}

CQuibo* PodNetwork::GetHw(int i) {
    return i == 0 ? m_hw.get() : nullptr;
}

BOOL PodNetwork::SetMode(int /*unit*/, int /*mode*/, int /*arg*/) {
    return m_hw ? TRUE : FALSE;
}

BOOL PodNetwork::EnableVideo(int /*unit*/, int /*on*/, int /*arg*/) {
    return FALSE;
}

// A connected pod is the acquisition device present; the pod family has no PCI cards and no USB pods.
int PodNetwork::VaxoCountPresent() {
    return m_hw && m_hw->isConnected() ? 1 : 0;
}

BOOL PodNetwork::VaxoListDevices(int* /*devices*/, int /*capacity*/, int* count, int, int, int) {
    if (count)
        *count = 0;
    return FALSE;
}

int PodNetwork::USBCountPresent(const char* /*nameFilter*/) {
    return 0;
}
