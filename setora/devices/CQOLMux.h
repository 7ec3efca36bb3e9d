#pragma once
// One phased-array element multiplexer board, reached through the pod's serial pass-through
// channel "EZSERVO" or on a serial port of its own (the latter comes with the serial port layer;
// until then ConnectSerial finds no board). Commands are "/", the board address character, a
// command letter and hexadecimal arguments; a reply counts only when it holds the reply address.
#include "platform/WinTypes.h"

#include <QString>

class CQOLMux {
public:
    enum Mode { ModePod = 0, ModeSerial = 1 };

    // Reads "PhasedArray"/"Simulate" of the profile.
    explicit CQOLMux(char address = '8');
    virtual ~CQOLMux();

    // Finds the board: through the pod, else on a serial port.
    virtual BOOL Connect();
    BOOL ConnectPod();
    BOOL ConnectSerial();
    // One command and its reply (the text from its first '/'); FALSE when no reply came.
    BOOL SendCmdWithReply(const char* command, QString& reply);
    // The board's version text; the project number follows its first '-'.
    virtual BOOL GetVersion(QString& version);

    char GetAddr() const { return m_cAddr; }
    void SetAddr(char address) { m_cAddr = address; }
    BOOL IsSimulate() const { return m_bSimulate; }
    void Simulate(BOOL on) { m_bSimulate = on; }
    BOOL IsMangle() const { return m_bMangle; }
    int GetProjectID() const { return m_nProjectID; }
    BOOL IsTopSide() const { return m_nProjectID == 1078 ? TRUE : FALSE; }
    char GetReplyAddrChar() const { return m_strReplyAddr.size() > 1 ? m_strReplyAddr.at(1).toLatin1() : 0; }
    QString GetReplyAddrString() const { return m_strReplyAddr; }
    Mode GetMode() const { return m_nMode; }

    // The probe elements this board serves (none while last is not above first) and whether they
    // are numbered from the transmitting (0) or the receiving (1) probe of a channel.
    void SetElementWindow(short first, short last, int probe);
    short GetFirstElement() const { return m_nFirstElement; }
    short GetLastElement() const { return m_nLastElement; }
    int GetElementProbe() const { return m_nElementProbe; }

protected:
    char m_cAddr;
    QString m_strReplyAddr = QStringLiteral("/0");
    Mode m_nMode = ModePod;
    BOOL m_bSimulate = FALSE;
    BOOL m_bMangle = FALSE;
    int m_nProjectID = 0;
    short m_nFirstElement = 0;
    short m_nLastElement = 0;
    int m_nElementProbe = 0;
};
