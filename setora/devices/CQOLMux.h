#pragma once
// One phased-array element multiplexer board, reached through the pod's serial pass-through channel
// "EZSERVO" or on a serial port of its own. It switches probe elements to the transmitter or the
// receiver and steps on its own through a sequence of focal laws (element masks), paced by a period.
// Commands are "/", the board address character, a command letter and hexadecimal arguments; a reply
// counts only when it holds the reply address. The board remembers what it was last told (masks per
// law slot, sequence length, period), so configuring an unchanged set-up sends nothing.
#include "outside/corvat/CUTPAChan.h"
#include "outside/corvat/CUTPAMask.h"
#include "outside/serino/CSerinoClass.h"
#include "platform/WinTypes.h"

#include <QString>

class CUTContext;
class UTFn7;

class CQOLMux : public CSerinoClass {
public:
    enum Mode { ModePod = 0, ModeSerial = 1 };
    // Law slots of a board's sequence table.
    static constexpr int kSlots = 128;
    // The top-side board's project number.
    static constexpr int kTopSideProject = 1078;

    // Reads "PhasedArray"/"Simulate" of the profile.
    explicit CQOLMux(char address = '8');
    ~CQOLMux() override;

    // Finds the board: through the pod, else on a serial port; reads "PhasedArray"/"Mangle".
    virtual BOOL Connect();
    BOOL ConnectPod();
    // Tries COM1 to COM255 (skipping ports this program holds and absent ones) until a board answers;
    // its port stays open.
    BOOL ConnectSerial();
    // One command and its reply (the text from its '/'); FALSE (0) when no reply came.
    BOOL SendCmdWithReply(const char* command, QString& reply);
    // The board's version text; the project number follows its first '-'.
    virtual BOOL GetVersion(QString& version);

    // The commands; each FALSE when the board did not acknowledge. In simulation they send nothing
    // and succeed.
    BOOL WriteMask(short slot, CUTPAMask* mask);
    BOOL WriteMask(short slot, CUTPAMask& mask) { return WriteMask(slot, &mask); }
    // A phased-array channel's focal laws: with mangling every law's mask into its interleaved slot
    // (the slot argument unused), else the law parameters into slot.
    BOOL WriteMask(short slot, CUTPAChan& chan);
    BOOL WriteLen(short laws);
    // Sends period / 4 unless the project number is 0; always TRUE.
    BOOL WritePeriod(WORD period);
    BOOL Start(short law);
    BOOL Stop();

    // Every channel of the context as a sequence of one-element laws (force: write length and
    // period even when unchanged).
    virtual BOOL Configure(CUTContext* context, int force);
    // One channel as the only law, the board left running; the third argument is not used.
    virtual BOOL Configure(CUTContext* context, short channel, short unused);
    // Advances to the next law (wrapping at the number of laws); the new step.
    short Step();
    // The focal law a slot holds, and the slot that holds a focal law (the argument itself while
    // mangling is off or out of 0 to 127).
    int MangleLaw(int slot) const;
    int UnmangleLaw(int law) const;

    char GetAddr() const { return m_cAddr; }
    void SetAddr(char address) { m_cAddr = address; }
    BOOL IsSimulate() const { return m_bSimulate; }
    void Simulate(BOOL on) { m_bSimulate = on ? TRUE : FALSE; }
    BOOL IsMangle() const { return m_bMangle; }
    void Mangle(BOOL on) { m_bMangle = on ? TRUE : FALSE; }
    int GetProjectID() const { return m_nProjectID; }
    BOOL IsTopSide() const { return m_nProjectID == kTopSideProject ? TRUE : FALSE; }
    void UseSeqTable(BOOL on) { m_bUseSeqTable = on ? TRUE : FALSE; }
    BOOL IsUsingSeqTable() const { return m_bUseSeqTable; }
    short GetNumFocalLaws() const { return m_nNumFocalLaws; }
    short GetStep() const { return m_nStep; }
    char GetReplyAddrChar() const { return m_strReplyAddr.size() > 1 ? m_strReplyAddr.at(1).toLatin1() : 0; }
    QString GetReplyAddrString() const { return m_strReplyAddr; }
    Mode GetMode() const { return m_nMode; }

    // The probe elements this board serves (none while last is not above first) and whether they
    // are numbered from the transmitting (0) or the receiving (1) probe of a channel.
    void SetElementWindow(short first, short last, int probe);
    short GetFirstElement() const { return m_nFirstElement; }
    short GetLastElement() const { return m_nLastElement; }
    int GetElementProbe() const { return m_nElementProbe; }

    // The one-element mask of a channel on this board (empty when its probe is not on it).
    CUTPAMask ChannelMask(const UTFn7& channel) const;
    // The latest end of a channel's defined and enabled gates, in whole microseconds.
    static WORD ChannelPeriod(const UTFn7& channel);

protected:
    // Sends a command; TRUE when the reply holds the reply address.
    BOOL Command(const QString& command);
    BOOL SerialExchange(const char* command, QString& reply);
    BOOL PodExchange(const char* command, QString& reply);
    // Writes the mask of slot and remembers it when the board took it.
    BOOL WriteRemembered(int slot, CUTPAMask& mask);

    char m_cAddr;
    QString m_strReplyAddr = QStringLiteral("/0");
    Mode m_nMode = ModePod;
    BOOL m_bSimulate = FALSE;
    BOOL m_bMangle = FALSE;
    int m_nProjectID = 0;
    BOOL m_bUseSeqTable = FALSE;
    short m_nFirstElement = 0;
    short m_nLastElement = 0;
    int m_nElementProbe = 0;
    short m_nWrittenLen = 0;
    WORD m_nWrittenPeriod = 0;
    short m_nNumFocalLaws = 0;
    short m_nStep = 0;
    CUTPAMask m_Masks[kSlots];
    // A slot whose mask is forgotten is written again whatever it holds.
    bool m_bMaskKnown[kSlots];
    short m_nSlotLaw[kSlots];
    short m_nLawSlot[kSlots];
};
