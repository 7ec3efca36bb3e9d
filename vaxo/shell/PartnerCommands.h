#pragma once
// The partner command table: what each command code a partner program sends does and answers (the
// result word its send returns). The main frame serves it; the transport (PartnerLink) hands over
// each command with the connection that stands for the partner's window.
#include "platform/RegisteredMessage.h"
#include "platform/WinTypes.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class BNO055;

// A partner window: the connection a command came on; 0 names none.
using HPARTNER = uint64_t;

// The record exchanged with the partner in both directions (little-endian).
struct CopyDataBlock {
    int32_t nCode = 0;      // written when the program sends; on reception the command's code counts
    int32_t nReserved1 = 0; // sent back as received
    int32_t nReserved2 = 0; // sent back as received
    int32_t bHasPeaks = 0;  // set by the line-scan view before it sends 19746
    char szPath[1024] = {}; // file path, NUL-terminated, in the file system's encoding

    // The path up to its NUL.
    QString path() const;
    void setPath(const QString& path);
};
static_assert(sizeof(CopyDataBlock) == 1040, "the partner's block is 1040 bytes");

// Command codes.
constexpr DWORD PARTNER_TUBEGRID = 19740;
constexpr DWORD PARTNER_TUBEGRID_ANY = 19741;
constexpr DWORD PARTNER_OPEN = 19743;
constexpr DWORD PARTNER_OPEN_SCAN = 19745;
constexpr DWORD PARTNER_SCAN_SENT = 19746; // the program's own message to the partner
constexpr DWORD PARTNER_PING = 19747;
constexpr DWORD PARTNER_ANALOG = 19748;
constexpr DWORD PARTNER_CALIB_STATUS = 19749;
constexpr DWORD PARTNER_PUMP_ON = 19750;
constexpr DWORD PARTNER_PUMP_OFF = 19751;
constexpr DWORD PARTNER_SENSOR_INIT = 19752;

// Replies: done, and refused because a scan runs.
constexpr DWORD PARTNER_DONE = 0x40000000;
constexpr DWORD PARTNER_REFUSED = 0x80000000;

// What the command table needs of the program.
class PartnerCommandHost {
public:
    virtual ~PartnerCommandHost() = default;
    virtual BOOL GetScanningFlag() const = 0;
    // Analysis-only mode.
    virtual BOOL IsOffline() const = 0;
    virtual void SetTubeGrid(BOOL on) = 0;
    // The orientation sensor, or null when none is attached.
    virtual BNO055* GetBNO055() const = 0;
    // Opens path through the document manager (which shows its own failure messages).
    virtual void OpenDocumentFile(const QString& path) = 0;
    // Raises and activates the main window.
    virtual void BringWindowToFront() = 0;
    // Starts a scan as Scan > Start does.
    virtual void OnScan() = 0;
};

class PartnerCommands {
public:
    explicit PartnerCommands(PartnerCommandHost& host) : m_host(host) {}

    // Carries out one command from sender (data may be null) and answers its reply; 0 means the
    // window's default processing.
    LRESULT OnCopyData(HPARTNER sender, DWORD code, const void* data, size_t size);
    // The partner's connection went: a remembered partner is forgotten.
    void PartnerGone(HPARTNER partner);
    // Writes the code into the kept block, ready to be sent to the partner.
    const CopyDataBlock& PrepareSend(DWORD code);

    // Whether data is a block the commands take: exactly 1040 bytes with a NUL in its path.
    static bool IsValidBlock(const void* data, size_t size);
    // The analogue value answered for a raw reading (0 to 1023 gives 0 to 500).
    static LONG AnalogValue(int raw);

    HPARTNER m_hPartnerWnd = 0;
    CopyDataBlock m_CopyData;
    LONG m_nAnalogValue = 0;

private:
    void ShowCalibrationStatus();

    PartnerCommandHost& m_host;
};
