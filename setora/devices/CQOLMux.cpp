#include "CQOLMux.h"

#include "setora/framework/CCfgApp.h"

#include "platform/Profile.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kPodChannel = 100;
constexpr int kReplyCapacity = 198;
constexpr int kReplyWaitMs = 100;

// The application's first hardware object, through which the pod's pass-through channel runs.
CQuibo* podHardware() {
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}
// A command without arguments: "/", the board address, the command letter.
QByteArray command(char address, char letter) {
    QByteArray c("/");
    c.append(address);
    c.append(letter);
    return c;
}
} // namespace

CQOLMux::CQOLMux(char address) : m_cAddr(address) {
    m_bSimulate =
        Profile::getInt(QStringLiteral("PhasedArray"), QStringLiteral("Simulate"), 0) ? TRUE : FALSE;
}

CQOLMux::~CQOLMux() = default;

BOOL CQOLMux::Connect() {
    m_bMangle = Profile::getInt(QStringLiteral("PhasedArray"), QStringLiteral("Mangle"), 0) ? TRUE : FALSE;
    if (ConnectPod()) {
        m_nMode = ModePod;
        return TRUE;
    }
    if (ConnectSerial()) {
        m_nMode = ModeSerial;
        return TRUE;
    }
    return FALSE;
}

BOOL CQOLMux::ConnectPod() {
    const QString hw =
        Profile::getString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("*"));
    if (hw.compare(QLatin1String("Okapo"), Qt::CaseInsensitive) != 0)
        return FALSE;
    CQuibo* pod = podHardware();
    if (!pod || !pod->OpenSerialChannel(kPodChannel, "EZSERVO"))
        return FALSE;
    m_nMode = ModePod;
    QString reply;
    if (!SendCmdWithReply(command(m_cAddr, 'V').constData(), reply))
        return FALSE;
    if (!reply.contains(QLatin1String("version")) && !reply.contains(QLatin1String("/0")))
        return FALSE;
    const int slash = reply.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash + 1 < reply.size())
        m_strReplyAddr = QStringLiteral("/") + reply.at(slash + 1);
    return TRUE;
}

BOOL CQOLMux::ConnectSerial() {
    return FALSE; // no serial port layer yet: no board answers on a port of its own
}

BOOL CQOLMux::SendCmdWithReply(const char* command, QString& reply) {
    reply.clear();
    if (m_nMode != ModePod)
        return FALSE;
    CQuibo* pod = podHardware();
    if (!pod)
        return FALSE;
    QByteArray send;
    send.append(static_cast<char>(0xFF));
    send.append(command);
    send.append("\r\n");
    char buffer[kReplyCapacity];
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    int n = pod->SerialExchange(send.constData(), static_cast<int>(send.size()), buffer, kReplyCapacity);
    for (;;) {
        if (n > 0)
            received.append(buffer, std::min(n, kReplyCapacity - static_cast<int>(received.size())));
        if (received.contains('\n') || received.size() >= kReplyCapacity || clock.elapsed() >= kReplyWaitMs)
            break;
        QThread::yieldCurrentThread();
        n = pod->SerialExchange(nullptr, 0, buffer, kReplyCapacity - static_cast<int>(received.size()));
    }
    received.replace('\0', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
    const QString text = QString::fromLatin1(received);
    const int slash = text.indexOf(QLatin1Char('/'));
    reply = slash >= 0 ? text.mid(slash) : text;
    return slash >= 0 ? TRUE : FALSE;
}

BOOL CQOLMux::GetVersion(QString& version) {
    if (m_bSimulate) {
        version = m_strReplyAddr + QStringLiteral("PA Switch version: 05");
        return TRUE;
    }
    if (!SendCmdWithReply(command(m_cAddr, 'W').constData(), version) ||
        !version.contains(QLatin1String("version")))
        SendCmdWithReply(command(m_cAddr, 'V').constData(), version);
    const int dash = version.indexOf(QLatin1Char('-'));
    m_nProjectID = 0;
    if (dash > 0) {
        int end = dash + 1;
        while (end < version.size() && version.at(end).isDigit())
            ++end;
        m_nProjectID = version.mid(dash + 1, end - dash - 1).toInt();
    }
    return version.contains(QLatin1String("version")) ? TRUE : FALSE;
}

void CQOLMux::SetElementWindow(short first, short last, int probe) {
    m_nFirstElement = first;
    m_nLastElement = last;
    m_nElementProbe = probe;
}
