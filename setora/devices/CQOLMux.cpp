/*
 * Drives a multiplexer board by turning masks, sequence length, period, start and stop into short
 * text commands and looking for the board's address in the replies. Connect settles the route, and
 * SendCmdWithReply then sends everything either through the pod or over the serial port. The two
 * Configure methods build on this: they derive masks and periods from channels and keep a copy of
 * what was written, which helps decide what is sent next time. GetVersion should run after
 * Connect, because the project number it reads selects the mask format, the starting law and
 * whether a period is sent.
 */
#include "CQOLMux.h"

#include "setora/framework/CCfgApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/serino/SerialPortMap.h"
#include "platform/Profile.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPodChannel = 100;
constexpr int kReplyCapacity = 198;
constexpr int kReplyWaitMs = 100;
constexpr int kSerialReplyLength = 255;
// The byte that wakes a board's serial receiver before each command.
constexpr char kWake = char(0xFF);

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
bool isVersionReply(const QByteArray& reply) {
    return reply.contains("version") || reply.contains("/0");
}
} // namespace

CQOLMux::CQOLMux(char address) : m_cAddr(address) {
    m_bSimulate =
        Profile::getInt(QStringLiteral("PhasedArray"), QStringLiteral("Simulate"), 0) ? TRUE : FALSE;
    // Each slot starts as known to hold an empty mask, and slots and laws map one to one until a
    // mangled WriteMask rearranges them.
    for (int i = 0; i < kSlots; ++i) {
        m_Masks[i].Clear();
        m_bMaskKnown[i] = true;
        m_nSlotLaw[i] = static_cast<short>(i);
        m_nLawSlot[i] = static_cast<short>(i);
    }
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
    // SendCmdWithReply picks its route by m_nMode, so this must be set before the first command is
    // sent.
    m_nMode = ModePod;
    QString reply;
    if (!SendCmdWithReply(command(m_cAddr, 'V').constData(), reply))
        return FALSE;
    if (!isVersionReply(reply.toLatin1()))
        return FALSE;
    // The character after the slash becomes the address that Command looks for: a reply of "/0PA
    // Switch version: 05" gives "/0".
    const int slash = reply.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash + 1 < reply.size())
        m_strReplyAddr = QStringLiteral("/") + reply.at(slash + 1);
    return TRUE;
}

BOOL CQOLMux::ConnectSerial() {
    close_port();
    QByteArray probe(1, kWake);
    probe.append(command(m_cAddr, 'V'));
    for (int com = SerialPortMap::kFirstPort; com <= SerialPortMap::kLastPort; ++com) {
        // The program's own devices are never disturbed; absent ports and placeholders are passed over.
        if (isHeld(com) || SerialPortMap::device(com).isEmpty())
            continue;
        if (!open_port(com - 1, 9600, NoParity, 1, 8))
            continue;
        QByteArray reply;
        if (send_string(probe.constData(), '\r') && receive_string(reply, 0) > 0 && isVersionReply(reply)) {
            const int slash = reply.indexOf('/', 1);
            if (slash >= 0 && slash + 1 < reply.size())
                m_strReplyAddr = QStringLiteral("/") + QLatin1Char(reply.at(slash + 1));
            return TRUE;
        }
        close_port();
    }
    return FALSE;
}

BOOL CQOLMux::SendCmdWithReply(const char* command, QString& reply) {
    reply.clear();
    if (!command)
        return FALSE;
    return m_nMode == ModeSerial ? SerialExchange(command, reply) : PodExchange(command, reply);
}

BOOL CQOLMux::SerialExchange(const char* command, QString& reply) {
    QByteArray send(1, kWake);
    send.append(command);
    if (!send_string(send.constData(), '\r'))
        return FALSE;
    QByteArray text;
    const int n = receive_string(text, kSerialReplyLength);
    const int slash = text.indexOf('/', 1);
    reply = QString::fromLatin1(slash >= 0 ? text.mid(slash) : text);
    // The return value of receive_string is passed on as it is, so callers must test for nonzero
    // and not compare with TRUE.
    return n;
}

BOOL CQOLMux::PodExchange(const char* command, QString& reply) {
    CQuibo* pod = podHardware();
    if (!pod)
        return FALSE;
    QByteArray send(1, kWake);
    send.append(command);
    send.append("\r\n");
    char buffer[kReplyCapacity];
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Only this first call sends; the later ones pass no data and just collect further bytes until
    // a line end arrives, 198 bytes are held or 100 ms have passed.
    int n = pod->SerialExchange(send.constData(), static_cast<int>(send.size()), buffer, kReplyCapacity);
    for (;;) {
        if (n > 0)
            received.append(buffer, std::min(n, kReplyCapacity - static_cast<int>(received.size())));
        if (received.contains('\n') || received.size() >= kReplyCapacity || clock.elapsed() >= kReplyWaitMs)
            break;
        QThread::yieldCurrentThread();
        n = pod->SerialExchange(nullptr, 0, buffer, kReplyCapacity - static_cast<int>(received.size()));
    }
    // Zero bytes and line ends are removed before the search, so the stored reply is a single line
    // starting at its slash. Without a slash the text is still handed back, but the result is
    // FALSE.
    received.replace('\0', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
    const QString text = QString::fromLatin1(received);
    const int slash = text.indexOf(QLatin1Char('/'));
    reply = slash >= 0 ? text.mid(slash) : text;
    return slash >= 0 ? TRUE : FALSE;
}

BOOL CQOLMux::Command(const QString& text) {
    QString reply;
    if (!SendCmdWithReply(text.toLatin1().constData(), reply))
        return FALSE;
    return reply.contains(m_strReplyAddr) ? TRUE : FALSE;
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
    // The digits right after the first dash form the project number: "version-1078 x" gives 1078,
    // while no dash, a leading dash or no digits gives 0.
    if (dash > 0) {
        int end = dash + 1;
        while (end < version.size() && version.at(end).isDigit())
            ++end;
        m_nProjectID = version.mid(dash + 1, end - dash - 1).toInt();
    }
    return version.contains(QLatin1String("version")) ? TRUE : FALSE;
}

BOOL CQOLMux::WriteMask(short slot, CUTPAMask* mask) {
    if (!mask || slot < 0 || slot >= kSlots)
        return FALSE;
    if (m_bSimulate)
        return TRUE;
    // With address '8', slot 10 and words 0x12 and 0x34 the top-side form is "/8c0A1234"; other
    // boards get the text of GetMaskHex after the slot.
    const unsigned s = static_cast<unsigned>(slot);
    const BOOL ok = IsTopSide()
                        ? Command(QString::asprintf("/%cc%02X%02X%02X", m_cAddr, s,
                                                    unsigned(mask->GetWord(4)), unsigned(mask->GetWord(5))))
                        : Command(QString::asprintf("/%cC%02X", m_cAddr, s) + mask->GetMaskHex(32));
    Command(QString::asprintf("/%cM%02X", m_cAddr, s)); // not judged
    return ok;
}

BOOL CQOLMux::WriteRemembered(int slot, CUTPAMask& mask) {
    if (!WriteMask(static_cast<short>(slot), mask))
        return FALSE;
    // The copy changes only after a successful write, so a refused one leaves the old mask and its
    // known flag as they were. WriteMask has already checked the range of slot.
    m_Masks[slot] = mask;
    m_bMaskKnown[slot] = true;
    return TRUE;
}

BOOL CQOLMux::WriteMask(short slot, CUTPAChan& chan) {
    if (!m_bMangle) {
        if (slot < 0 || slot >= kSlots)
            return FALSE;
        if (m_bSimulate)
            return TRUE;
        return Command(QString::asprintf("/%cF%02X%02X%02X%02X%02X", m_cAddr, unsigned(chan.GetStart()),
                                         unsigned(int(chan.GetEnd())), unsigned(chan.GetAperture()),
                                         unsigned(int(chan.GetStep())), unsigned(slot)));
    }
    const int laws = chan.GetNumFocalLaws();
    if (laws > kSlots)
        return FALSE;
    const int quarter = laws / 4;
    BOOL ok = TRUE;
    for (int i = 0; i < laws; ++i) {
        // Slots take laws a quarter of the sequence apart: 8 laws give quarter 2 and the order 0,
        // 2, 4, 6, 1, 3, 5, 7. A remainder keeps its own place, so with 10 laws slots 8 and 9 hold
        // laws 8 and 9.
        const int law = i < 4 * quarter ? (i % 4) * quarter + i / 4 : i;
        CUTPAMask mask;
        chan.CalcFocalLaw(law, mask);
        m_nSlotLaw[i] = static_cast<short>(law);
        m_nLawSlot[law] = static_cast<short>(i);
        // After a refused mask nothing more is sent, yet the loop runs on so that both law tables
        // are complete. A known mask equal to the remembered one is skipped.
        if (ok && (!m_bMaskKnown[i] || mask != m_Masks[i]))
            ok = WriteRemembered(i, mask);
    }
    return ok;
}

BOOL CQOLMux::WriteLen(short laws) {
    if (m_bSimulate)
        return TRUE;
    return Command(QString::asprintf("/%cL%02X", m_cAddr, unsigned(laws)));
}

BOOL CQOLMux::WritePeriod(WORD period) {
    if (m_bSimulate || m_nProjectID == 0)
        return TRUE;
    // The period goes out in units of four, rounded down: 1000 is sent as 00FA.
    Command(QString::asprintf("/%cP%04X", m_cAddr, unsigned(period / 4))); // not judged
    return TRUE;
}

BOOL CQOLMux::Start(short law) {
    if (m_bSimulate)
        return TRUE;
    // The law sent depends on the board: top-side without the sequence table gets the next law,
    // project 0 the one after that, others the law itself. With a written length of 8, law 7
    // becomes 0, 1 or 7 respectively. Configure sets that length, so it has to come first.
    auto wrap = [this](int v) { return v >= m_nWrittenLen ? 0 : v; };
    int first = law;
    if (IsTopSide() && !m_bUseSeqTable)
        first = wrap(law + 1);
    else if (m_nProjectID == 0)
        first = wrap(wrap(law + 1) + 1);
    return Command(QString::asprintf("/%cG%02X", m_cAddr, unsigned(first)));
}

BOOL CQOLMux::Stop() {
    if (m_bSimulate)
        return TRUE;
    return Command(QString::fromLatin1(command(m_cAddr, 'H')));
}

CUTPAMask CQOLMux::ChannelMask(const UTFn7& channel) const {
    const CUTProbe* probe = m_nElementProbe ? channel.GetRxProbeInfo() : channel.GetTxProbeInfo();
    // Probe IDs count from 1 and elements from 0. With a window of 32 to 63, ID 33 is element 32
    // and sets element 0 of this board's mask; one outside the window leaves the mask empty.
    const int element = probe->GetID() - 1;
    CUTPAMask mask;
    if (m_nLastElement <= m_nFirstElement)
        mask.SetElement(element);
    else if (element >= m_nFirstElement && element <= m_nLastElement)
        mask.SetElement(element - m_nFirstElement);
    return mask;
}

WORD CQOLMux::ChannelPeriod(const UTFn7& channel) {
    int latest = 0;
    for (const auto& [id, gate] : channel.Gates()) {
        if (gate.IsDefined() && gate.IsEnabled())
            latest = std::max(latest, gate.GetGateEndSamples());
    }
    const double frequency = channel.GetDigFreq();
    if (latest <= 0 || !(frequency > 0.0))
        return 0;
    // Rounded up so that the last gate still fits: 2501 samples at 100 give 26. The cap keeps the
    // value within a WORD.
    return static_cast<WORD>(std::min(std::ceil(latest / frequency), 65535.0));
}

BOOL CQOLMux::Configure(CUTContext* context, int force) {
    if (!context)
        return FALSE;
    BOOL ok = TRUE;
    int count = 0;
    WORD longest = 0;
    // Missing channels are skipped without leaving a gap, so count is both the next slot to write
    // and the final length. Masks are written every time here; only length and period are compared
    // with what was written before.
    for (int number = 1; number <= context->GetNumChannels(); ++number) {
        const UTFn7* channel = context->GetChannel(number);
        if (!channel)
            continue;
        if (count >= kSlots) {
            ok = FALSE; // more channels than the sequence table holds
            break;
        }
        if (ok) {
            CUTPAMask mask = ChannelMask(*channel);
            ok = WriteRemembered(count, mask);
            // Forgetting slot 0 makes the single-channel Configure write its mask again even if it
            // is the same.
            m_bMaskKnown[0] = false;
        }
        longest = std::max(longest, ChannelPeriod(*channel));
        ++count;
    }
    if (ok && (count != m_nWrittenLen || force)) {
        ok = WriteLen(static_cast<short>(count));
        if (ok)
            m_nWrittenLen = static_cast<short>(count);
    }
    if (ok && (longest != m_nWrittenPeriod || force)) {
        ok = WritePeriod(longest);
        if (ok)
            m_nWrittenPeriod = longest;
    }
    m_nStep = 0;
    m_nNumFocalLaws = static_cast<short>(count);
    return ok;
}

BOOL CQOLMux::Configure(CUTContext* context, short number, short) {
    const UTFn7* channel = context ? context->GetChannel(number) : nullptr;
    if (!channel)
        return TRUE;
    bool stopped = false;
    BOOL ok = TRUE;
    // Stops the running board once, before the first thing that changes.
    auto stopFirst = [&] {
        if (!stopped) {
            stopped = true;
            ok = Stop();
        }
        return ok;
    };
    // stopFirst stands last in each condition, so an unchanged value does not halt the board, and
    // a failed stop blocks the write.
    if (m_nWrittenLen != 1 && stopFirst()) {
        ok = WriteLen(1);
        if (ok)
            m_nWrittenLen = 1;
    }
    CUTPAMask mask = ChannelMask(*channel);
    if (ok && (!m_bMaskKnown[0] || mask != m_Masks[0]) && stopFirst())
        ok = WriteRemembered(0, mask);
    const WORD period = ChannelPeriod(*channel);
    if (ok && period != m_nWrittenPeriod && stopFirst()) {
        ok = WritePeriod(period);
        if (ok)
            m_nWrittenPeriod = period;
    }
    m_nNumFocalLaws = 1;
    // Only a board that was stopped here is restarted; when nothing changed, no command goes out
    // at all.
    return stopped && ok ? Start(0) : ok;
}

short CQOLMux::Step() {
    // Only the counter moves; nothing is sent. With no laws it becomes 0, and with 3 it goes 1, 2,
    // 0.
    m_nStep = m_nNumFocalLaws > 0 ? static_cast<short>((m_nStep + 1) % m_nNumFocalLaws) : 0;
    return m_nStep;
}

int CQOLMux::MangleLaw(int slot) const {
    // After a mangled write of 8 laws, slot 1 answers law 2, and UnmangleLaw(2) answers slot 1.
    return m_bMangle && slot >= 0 && slot < kSlots ? m_nSlotLaw[slot] : slot;
}

int CQOLMux::UnmangleLaw(int law) const {
    return m_bMangle && law >= 0 && law < kSlots ? m_nLawSlot[law] : law;
}

void CQOLMux::SetElementWindow(short first, short last, int probe) {
    // Nothing is sent; the window takes effect when ChannelMask is next called, so set it before
    // Configure.
    m_nFirstElement = first;
    m_nLastElement = last;
    m_nElementProbe = probe;
}
