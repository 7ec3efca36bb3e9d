#pragma once
// CUTContext: the inspection context, every setting of an inspection: technique, channels with
// their gates, probes and TOFD records, DAC curves, colour tables, system information, scan
// axes, geometry, manipulator, report, video tracking, markers, analysis blocks and the
// hardware capabilities. It reads and writes the settings file, whose settings part also
// opens every scan file.
#include "CUTCaps.h"
#include "CUTDACCurve.h"
#include "CUTMarker.h"
#include "UTFn10.h"
#include "UTFn11.h"
#include "UTFn12.h"
#include "UTFn15.h"
#include "UTFn16.h"
#include "UTFn17.h"
#include "UTFn7.h"
#include "UTFn9.h"
#include <QByteArray>
#include <QString>
#include <deque>
#include <list>
#include <map>

class QIODevice;

class CUTContext {
public:
    // Settings-file layout: the header, the slot table of block offsets and the technique.
    static constexpr int kHeaderSize = 380;
    static constexpr int kTechniqueOffset = 256;
    static constexpr int kSlotTableOffset = 128;
    static constexpr int kNumSlots = 32;
    static constexpr int kSlotAscans = 29;
    static constexpr int kSlotPeaks = 30;
    static constexpr uint32_t kFormatVersion = 1;
    // Analysis-information kind of the pulse-echo view's display block.
    static constexpr int kAnalysisPeDisplay = 1001;
    static constexpr int kPeDisplaySize = 5156;

    CUTContext();
    CUTContext(const CUTContext&) = default;
    CUTContext& operator=(const CUTContext&) = default;
    CUTContext(CUTContext&&) = default;
    CUTContext& operator=(CUTContext&&) = default;

    // Reads a settings file, or the settings part at the start of a scan file. FALSE, with the
    // context unchanged, for a file it cannot read or that is damaged or truncated.
    BOOL Load(const char* path);
    BOOL Load(const QString& path);
    // Writes the settings file (both block slots 0) beside the target and renames it over it.
    BOOL Save(const char* path) const;
    BOOL Save(const QString& path) const;
    // The settings part as bytes (header included) and back; used by Load and Save.
    QByteArray SaveToBytes() const;
    // Parses a settings part at the start of data; size receives its length. FALSE (context
    // unchanged) when it is damaged or runs past the data.
    BOOL LoadFromBytes(const QByteArray& data, qsizetype* size = nullptr);
    // Reads the settings part from an open device at its position, which is left just after it.
    BOOL Load(QIODevice& file);

    // Block offset of a closed file's header slot (0 = absent, or no such file or slot).
    static DWORD GetFileOffset(const char* path, int slot);
    static DWORD GetFileOffset(const QString& path, int slot);
    // Writes a block offset into a closed file's header slot; non-zero on success.
    static BOOL SetFileOffset(const char* path, int slot, DWORD offset);
    static BOOL SetFileOffset(const QString& path, int slot, DWORD offset);
    // The same on a file held open, whose position is kept.
    static DWORD GetFileOffset(QIODevice& file, int slot);
    static BOOL SetFileOffset(QIODevice& file, int slot, DWORD offset);

    // Checksum of every stored field, TOFD samples included: equal values mean unchanged.
    DWORD CRC() const;
    // Appends the printable listing of the settings, grouped by system, scan axes, manipulator,
    // channel (probes, gates, TOFD record) and DAC curve, with labels and units; each line ends in "\n".
    void Print(QString& text) const;

    // A complete set-up of a technique: channels, gates, probes, palettes, axes.
    void SetupDefaults(int technique);
    UTTechniqueType GetTechnique() const { return UTTechniqueType(m_Technique); }
    void SetTechnique(int technique) { m_Technique = technique; }
    BOOL IsDefined() const { return m_Defined; }
    void Define(BOOL d) { m_Defined = d ? TRUE : FALSE; }
    int GetPEGateUnits() const { return m_PEGateUnits; }
    void SetPEGateUnits(int units) { m_PEGateUnits = units; }

    CUTCaps* GetCaps() { return &m_Caps; }
    const CUTCaps* GetCaps() const { return &m_Caps; }
    // Brings every channel and the system information within the capabilities given.
    BOOL RoundToHardwareValue(const CUTCaps* caps);

    // Channels by index (0-based, in order) and by id.
    int GetNumChannels() const { return int(m_Channels.size()); }
    int GetChannelID(int index) const;
    UTFn7* GetChannel(int id);
    const UTFn7* GetChannel(int id) const;
    // The lowest id (1 to 255) no channel has, or 0.
    int GetFreeChannelID() const;
    // Stores a copy of a channel under an id, replacing a channel of that id or adding one.
    BOOL SetChannelInfo(int id, const UTFn7& channel);
    // Inserts count copies of the channel at position before (1-based; past the end appends)
    // and renumbers the channels 1..n in order.
    BOOL InsertChannel(int before, int count);
    // Removes the channel with an id and renumbers the channels 1..n in order.
    BOOL RemoveChannel(int id);
    std::list<UTFn7>& Channels() { return m_Channels; }

    // DAC curves by id (1 and up) and by index.
    CUTDACCurve* GetDACCurve(int id);
    int GetNumDACCurves() const { return int(m_DACCurves.size()); }
    int GetDACID(int index) const;
    int GetFreeDACID() const;
    // Stores a copy of a curve under its id; FALSE for an id out of range or too many curves.
    BOOL SetDACCurveInfo(const CUTDACCurve& curve);
    BOOL RemoveDACCurve(int id);

    UTFn9* GetDepthColourTable() { return &m_DepthColours; }
    UTFn9* GetAmpColourTable() { return &m_AmpColours; }
    UTFn9* GetTypeColourTable() { return &m_TypeColours; }
    UTFn9* GetTofdColourTable() { return &m_TofdColours; }
    // The TOFD table becomes a grey ramp of n entries.
    void SetDefaultTofdColours(int n) { m_TofdColours.SetGreyRamp(n); }

    UTFn10* GetSystemInfo() { return &m_System; }
    short GetSystemPrf() const { return m_System.GetPrf(); }
    short GetSystemVoltage() const { return m_System.GetVoltage(); }
    float GetSystemDiscriminator() const { return m_System.GetDiscriminator(); }
    // The system values; every channel takes the PRF and the voltage too.
    void SetSystemPrf(short hz);
    void SetSystemVoltage(short volts);
    void SetSystemDiscriminator(float mm) { m_System.SetDiscriminator(mm); }

    UTFn11* GetScanInfo() { return &m_ScanInfo; }
    UTFn12* GetGeometry() { return &m_Geometry; }
    UTFn15* GetManip() { return &m_Manip; }
    UTFn16* GetReport() { return &m_Report; }
    const UTFn16* GetReport() const { return &m_Report; }
    // The report's version text.
    void FillReportVersion();
    UTFn17* GetVidTrk() { return &m_VidTrk; }

    // Marker entries by index; Define(0) on an entry deletes it in place.
    int GetMarkerEntries() const { return int(m_Markers.size()); }
    CUTMarker* GetMarkerEntry(int index);
    // Number of defined markers of a shape.
    int GetMarkerTypeEntries(int shape) const;
    // Stores a copy at an index (-1 appends); returns the index, or -1 when refused.
    int SetMarkerEntry(int index, const CUTMarker& marker);
    void RemoveAllMarkers() { m_Markers.clear(); }
    // Scan rectangle (left, top, right, bottom) of an nx x ny block image calibrated from the
    // defined video markers (shape 2); FALSE with fewer than two or markers too close.
    BOOL VidTrkCalibration(int nx, int ny, float* left, float* top, float* right, float* bottom);

    // Analysis-information blocks by kind (1001: the pulse-echo display block).
    const QByteArray* GetAnalysisInfo(int kind) const;
    BOOL SetAnalysisInfo(int kind, const QByteArray& block);
    BOOL RemoveAnalysisInfo(int kind) { return m_Analysis.erase(kind) ? TRUE : FALSE; }

    // Gate limits over the defined channels' measurement gates (ids 1 to 9), in their units;
    // with enabledOnly only enabled channels and gates count. 0 when there is none.
    float GetMaximumPeakGateEnd(BOOL enabledOnly) const;
    float GetMaximumPeakGateThickness(BOOL enabledOnly) const;
    BOOL GetMinMaxPeakGate(float* minStart, float* maxEnd, BOOL enabledOnly, int reserved) const;

    template <class V> void Visit(V& v) {
        v("Technique", m_Technique);
        v("Defined", m_Defined);
        v("PEGateUnits", m_PEGateUnits);
    }

    int32_t m_Technique = UT_PULSE_ECHO;
    BOOL m_Defined = TRUE;
    int32_t m_PEGateUnits = GATE_MM;
    CUTCaps m_Caps;
    UTFn10 m_System;
    UTFn11 m_ScanInfo;
    UTFn12 m_Geometry;
    UTFn15 m_Manip;
    UTFn16 m_Report;
    UTFn17 m_VidTrk;
    UTFn9 m_DepthColours;
    UTFn9 m_AmpColours;
    UTFn9 m_TypeColours;
    UTFn9 m_TofdColours;
    std::list<UTFn7> m_Channels;
    std::map<int, CUTDACCurve> m_DACCurves;
    std::deque<CUTMarker> m_Markers;
    std::map<int, QByteArray> m_Analysis;

private:
    // A fresh set-up of a technique with the capabilities given.
    CUTContext(CUTCaps caps, int technique);
    void Renumber();
};
