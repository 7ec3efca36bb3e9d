/*
 * Turns a whole inspection set-up into one block of bytes and back, and keeps channels, DAC
 * curves, markers and analysis blocks consistent while they are edited. Save goes through
 * SaveToBytes and each Load overload ends in LoadFromBytes, where header, checksum and body must
 * pass before the current context is replaced. The slot functions patch block offsets in a file's
 * header without touching the body. Inserting or removing a channel renumbers them all, while DAC
 * curve ids stay put.
 */
#include "CUTContext.h"
#include "UTListing.h"
#include "UTSettingsIO.h"
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {
// Exactly five characters with no terminator, so compare it by length and not as a string.
const char kTag[5] = {'V', 'a', '-', 'x', 'o'};
constexpr int kHeaderSizeAt = 8;
constexpr int kVersionAt = 12;
constexpr int kBodyLengthAt = 16;
constexpr int kBodyCrcAt = 20;
// The largest settings part read: TOFD samples included.
constexpr qint64 kMaxBody = kUTMaxTofdSamples + (qint64(64) << 20);

// The zlib length argument is a uInt, so the data is fed in pieces of at most 1 GiB: 1.5 GiB takes
// two rounds, the second continuing from the first one's value.
uint32_t bodyCrc(const char* data, qint64 size) {
    uLong crc = crc32(0, nullptr, 0);
    while (size > 0) {
        const uInt chunk = uInt(std::min<qint64>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

// Checks a header; answers the body length, or -1.
qint64 checkHeader(const char* h) {
    if (std::memcmp(h, kTag, 5) != 0 || qFromLittleEndian<uint32_t>(h + kHeaderSizeAt) != CUTContext::kHeaderSize)
        return -1;
    const uint32_t version = qFromLittleEndian<uint32_t>(h + kVersionAt);
    // Version 0 is refused; any version from 1 up passes, as it is not compared with
    // kFormatVersion.
    if (version < 1)
        return -1;
    // Widening the unsigned field to 64 bits keeps the length from turning negative, which leaves
    // -1 free to mean a bad header.
    const qint64 len = qFromLittleEndian<uint32_t>(h + kBodyLengthAt);
    return len <= kMaxBody ? len : -1;
}
} // namespace

CUTContext::CUTContext() : CUTContext(CUTCaps(), UT_PULSE_ECHO) {}

QByteArray CUTContext::SaveToBytes() const {
    corvat::UTWriter w;
    QByteArray& out = w.Buffer();
    // The zeroed header reserves its room ahead of the body and leaves every block slot at 0,
    // meaning absent.
    out.fill('\0', kHeaderSize);
    corvat::WriteBody(w, *this);
    const qint64 body = out.size() - kHeaderSize;
    // Taken only after the body is written, because the buffer may move while it grows.
    char* h = out.data();
    std::memcpy(h, kTag, 5);
    qToLittleEndian(uint32_t(kHeaderSize), h + kHeaderSizeAt);
    qToLittleEndian(kFormatVersion, h + kVersionAt);
    qToLittleEndian(uint32_t(body), h + kBodyLengthAt);
    qToLittleEndian(bodyCrc(out.constData() + kHeaderSize, body), h + kBodyCrcAt);
    // The technique lives in the header, directly after the 32 slots (128 + 4 x 32 = 256), and so
    // lies outside the body checksum.
    qToLittleEndian(uint32_t(m_Technique), h + kTechniqueOffset);
    return out;
}

BOOL CUTContext::LoadFromBytes(const QByteArray& data, qsizetype* size) {
    if (data.size() < kHeaderSize)
        return FALSE;
    const qint64 len = checkHeader(data.constData());
    // Data beyond the body is allowed, as in a scan file; only a body running past the end is
    // refused.
    if (len < 0 || len > data.size() - kHeaderSize)
        return FALSE;
    const char* body = data.constData() + kHeaderSize;
    if (bodyCrc(body, len) != qFromLittleEndian<uint32_t>(data.constData() + kBodyCrcAt))
        return FALSE;
    // Parsing into a separate object keeps this context intact if ReadBody fails halfway.
    CUTContext loaded;
    if (!corvat::ReadBody(corvat::UTReader(body, qsizetype(len)), loaded))
        return FALSE;
    loaded.m_Technique = int32_t(qFromLittleEndian<uint32_t>(data.constData() + kTechniqueOffset));
    // Tables saved before they carried the type of their role take it now.
    loaded.m_DepthColours.SetKind(UTFn9::kDepthKind);
    loaded.m_AmpColours.SetKind(UTFn9::kAmpKind);
    loaded.m_TypeColours.SetKind(UTFn9::kTypeKind);
    *this = std::move(loaded);
    // Written on success only; a body of 1000 bytes gives 1380.
    if (size)
        *size = qsizetype(kHeaderSize + len);
    return TRUE;
}

BOOL CUTContext::Load(QIODevice& file) {
    const qint64 start = file.pos();
    QByteArray head = file.read(kHeaderSize);
    if (head.size() != kHeaderSize)
        return FALSE;
    const qint64 len = checkHeader(head.constData());
    // With 1000 bytes left from the starting position, 620 remain for the body. A sequential
    // device cannot tell its size, so only the general limit applies.
    const qint64 left = file.isSequential() ? kMaxBody : file.size() - start - kHeaderSize;
    if (len < 0 || len > left)
        return FALSE;
    QByteArray all = head;
    // The length has been checked by now, so a damaged header cannot cause a huge allocation.
    all.resize(qsizetype(kHeaderSize + len));
    if (file.read(all.data() + kHeaderSize, len) != len)
        return FALSE;
    return LoadFromBytes(all);
}

BOOL CUTContext::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    return Load(file);
}

BOOL CUTContext::Load(const char* path) { return path ? Load(QString::fromLocal8Bit(path)) : FALSE; }

BOOL CUTContext::Save(const QString& path) const {
    // The bytes are complete before the file is opened. QSaveFile replaces the target only in
    // commit, so a failed write leaves the earlier file as it was.
    const QByteArray bytes = SaveToBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}

BOOL CUTContext::Save(const char* path) const { return path ? Save(QString::fromLocal8Bit(path)) : FALSE; }

// The table belongs to the start of the file, so this seeks to 0 whatever the current position,
// then goes back. Slot 29 is read at 128 + 4 x 29 = 244. A result of 0 does not tell an empty slot
// from a bad header or slot number.
DWORD CUTContext::GetFileOffset(QIODevice& file, int slot) {
    if (slot < 0 || slot >= kNumSlots || file.isSequential())
        return 0;
    const qint64 was = file.pos();
    const QByteArray head = file.seek(0) ? file.read(kHeaderSize) : QByteArray();
    file.seek(was);
    if (head.size() != kHeaderSize || checkHeader(head.constData()) < 0)
        return 0;
    return qFromLittleEndian<uint32_t>(head.constData() + kSlotTableOffset + 4 * slot);
}

DWORD CUTContext::GetFileOffset(const QString& path, int slot) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return GetFileOffset(file, slot);
}

DWORD CUTContext::GetFileOffset(const char* path, int slot) {
    return path ? GetFileOffset(QString::fromLocal8Bit(path), slot) : 0;
}

BOOL CUTContext::SetFileOffset(QIODevice& file, int slot, DWORD offset) {
    if (slot < 0 || slot >= kNumSlots || file.isSequential())
        return FALSE;
    const qint64 was = file.pos();
    const QByteArray head = file.seek(0) ? file.read(kHeaderSize) : QByteArray();
    // The header must be a valid one before anything is written, so a foreign file is never
    // patched.
    bool ok = head.size() == kHeaderSize && checkHeader(head.constData()) >= 0;
    if (ok) {
        char b[4];
        qToLittleEndian(uint32_t(offset), b);
        // Just these four bytes change, and they lie outside the checksummed body, so the file
        // still loads afterwards.
        ok = file.seek(kSlotTableOffset + 4 * slot) && file.write(b, 4) == 4;
    }
    // The seek comes first in the condition so that the position is restored even when the write
    // failed.
    return file.seek(was) && ok ? TRUE : FALSE;
}

BOOL CUTContext::SetFileOffset(const QString& path, int slot, DWORD offset) {
    QFile file(path);
    // ExistingOnly stops a mistyped path from creating an empty file.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return FALSE;
    // The flush brings out errors of the buffered write that would otherwise go unreported.
    return SetFileOffset(file, slot, offset) && file.flush() ? TRUE : FALSE;
}

BOOL CUTContext::SetFileOffset(const char* path, int slot, DWORD offset) {
    return path ? SetFileOffset(QString::fromLocal8Bit(path), slot, offset) : FALSE;
}

DWORD CUTContext::CRC() const { return corvat::ContextCrc(*this); }

void CUTContext::Print(QString& text) const { corvat::PrintListing(*this, text); }

int CUTContext::GetChannelID(int index) const {
    if (index < 0 || index >= GetNumChannels())
        return 0;
    // A list has no random access, so this walks to the index. The order is that of the list, not
    // of the ids.
    auto it = m_Channels.begin();
    std::advance(it, index);
    return it->m_ID;
}

// The pointer stays good while other channels are added or removed, since list nodes do not move,
// but the id of its channel may change through Renumber.
UTFn7* CUTContext::GetChannel(int id) {
    for (UTFn7& ch : m_Channels) {
        if (ch.m_ID == id)
            return &ch;
    }
    return nullptr;
}

const UTFn7* CUTContext::GetChannel(int id) const { return const_cast<CUTContext*>(this)->GetChannel(id); }

// Gaps are filled first: with ids 1, 2 and 4 in use the answer is 3.
int CUTContext::GetFreeChannelID() const {
    for (int id = 1; id < kUTMaxChannels; ++id) {
        if (!GetChannel(id))
            return id;
    }
    return 0;
}

BOOL CUTContext::SetChannelInfo(int id, const UTFn7& channel) {
    if (id <= 0 || id >= kUTMaxChannels)
        return FALSE;
    if (UTFn7* existing = GetChannel(id)) {
        *existing = channel;
        // The assignment also copied the source's own id, which must give way to the requested one
        // or two channels could share an id.
        existing->m_ID = id;
        return TRUE;
    }
    // Ids run from 1 to kUTMaxChannels - 1, so that is also the most channels there can be.
    if (GetNumChannels() >= kUTMaxChannels - 1)
        return FALSE;
    m_Channels.push_back(channel);
    m_Channels.back().m_ID = id;
    return TRUE;
}

// Ids held by callers from before this call may now name another channel.
void CUTContext::Renumber() {
    int id = 1;
    for (UTFn7& ch : m_Channels)
        ch.m_ID = id++;
}

// With three channels, before 2 and count 2, the copies of channel 2 become 2 and 3, the original
// becomes 4 and the old 3 becomes 5. An empty list is refused because there is nothing to copy.
BOOL CUTContext::InsertChannel(int before, int count) {
    if (count <= 0 || m_Channels.empty() || GetNumChannels() + count >= kUTMaxChannels)
        return FALSE;
    // Positions of 1 or less insert at the front.
    const int index = std::clamp(before - 1, 0, GetNumChannels());
    auto at = m_Channels.begin();
    std::advance(at, index);
    // The new channels copy the one they are inserted at (the last one when appending).
    const UTFn7 model = at == m_Channels.end() ? m_Channels.back() : *at;
    // Inserting into a list leaves the iterator valid, so each copy goes in just before the same
    // channel.
    for (int i = 0; i < count; ++i)
        m_Channels.insert(at, model);
    Renumber();
    return TRUE;
}

BOOL CUTContext::RemoveChannel(int id) {
    auto it = std::find_if(m_Channels.begin(), m_Channels.end(), [id](const UTFn7& c) { return c.m_ID == id; });
    if (it == m_Channels.end())
        return FALSE;
    m_Channels.erase(it);
    Renumber();
    return TRUE;
}

// Uses find because indexing the map would create a curve for an unknown id.
CUTDACCurve* CUTContext::GetDACCurve(int id) {
    auto it = m_DACCurves.find(id);
    return it == m_DACCurves.end() ? nullptr : &it->second;
}

// The map is sorted, so index 0 is the curve with the lowest id, whatever the order of adding.
int CUTContext::GetDACID(int index) const {
    if (index < 0 || index >= GetNumDACCurves())
        return 0;
    auto it = m_DACCurves.begin();
    std::advance(it, index);
    return it->first;
}

int CUTContext::GetFreeDACID() const {
    for (int id = 1; id < kUTMaxDACCurves; ++id) {
        if (!m_DACCurves.count(id))
            return id;
    }
    return 0;
}

BOOL CUTContext::SetDACCurveInfo(const CUTDACCurve& curve) {
    // The id range alone limits the number of curves stored here, as each id holds one curve.
    if (curve.m_ID <= 0 || curve.m_ID >= kUTMaxDACCurves)
        return FALSE;
    m_DACCurves.insert_or_assign(curve.m_ID, curve);
    return TRUE;
}

BOOL CUTContext::RemoveDACCurve(int id) {
    if (!m_DACCurves.erase(id))
        return FALSE;
    // Channels refer to curves by id, and GetFreeDACID can hand out the freed id again. Without
    // this reset a channel would silently pick up the new curve.
    for (UTFn7& ch : m_Channels) {
        if (ch.m_DACCurveID == id)
            ch.m_DACCurveID = 0;
    }
    return TRUE;
}

// Each channel keeps its own copy of the value, so a channel stored later keeps the one it came
// with until the next call here or to RoundToHardwareValue.
void CUTContext::SetSystemPrf(short hz) {
    m_System.SetPrf(hz);
    for (UTFn7& ch : m_Channels)
        ch.m_Prf = hz;
}

void CUTContext::SetSystemVoltage(short volts) {
    m_System.SetVoltage(volts);
    for (UTFn7& ch : m_Channels)
        ch.m_Voltage = volts;
}

void CUTContext::FillReportVersion() {
    m_Report.SetText(UTFn16::kPlaceVersion, QStringLiteral("Settings format %1").arg(kFormatVersion));
}

// Undefined entries are returned too, so check m_Defined before using one.
CUTMarker* CUTContext::GetMarkerEntry(int index) {
    return (index >= 0 && index < GetMarkerEntries()) ? &m_Markers[size_t(index)] : nullptr;
}

int CUTContext::GetMarkerTypeEntries(int shape) const {
    return int(std::count_if(m_Markers.begin(), m_Markers.end(),
                             [shape](const CUTMarker& m) { return m.m_Defined && m.m_Shape == shape; }));
}

// Appending does not reuse entries that were undefined in place, so existing indexes keep their
// meaning; those entries still count towards the limit.
int CUTContext::SetMarkerEntry(int index, const CUTMarker& marker) {
    if (index == -1) {
        if (GetMarkerEntries() >= kUTMaxMarkers)
            return -1;
        m_Markers.push_back(marker);
        return GetMarkerEntries() - 1;
    }
    CUTMarker* m = GetMarkerEntry(index);
    if (!m)
        return -1;
    *m = marker;
    return index;
}

// Markers at pixel 0 with unit 10 and pixel 10 with unit 30 give a = 2 and b = 10, so an image 20
// blocks wide runs from 10 to 50. On failure neither the outputs nor the stored calibration
// change.
BOOL CUTContext::VidTrkCalibration(int nx, int ny, float* left, float* top, float* right, float* bottom) {
    // Least-squares line unit = a x pixel + b on each axis through the video markers.
    double sx = 0, sxx = 0, su = 0, sxu = 0, sy = 0, syy = 0, sv = 0, syv = 0;
    int n = 0;
    for (const CUTMarker& m : m_Markers) {
        if (!m.m_Defined || m.m_Shape != 2)
            continue;
        ++n;
        sx += m.m_PixX;
        sxx += double(m.m_PixX) * m.m_PixX;
        su += m.m_UnitX;
        sxu += double(m.m_PixX) * m.m_UnitX;
        sy += m.m_PixY;
        syy += double(m.m_PixY) * m.m_PixY;
        sv += m.m_UnitY;
        syv += double(m.m_PixY) * m.m_UnitY;
    }
    if (n < 2 || nx <= 0 || ny <= 0)
        return FALSE;
    // Each value is n squared times the variance of the pixel positions, and would be a zero
    // divisor if all markers shared one position. Two markers one block apart give 1, which just
    // meets the limit of 4 x 0.25.
    const double dx = n * sxx - sx * sx, dy = n * syy - sy * sy;
    // Markers that do not spread over at least one block on both axes calibrate nothing.
    if (dx < double(n) * n * 0.25 || dy < double(n) * n * 0.25)
        return FALSE;
    const double ax = (n * sxu - sx * su) / dx, bx = (su - ax * sx) / n;
    const double ay = (n * syv - sy * sv) / dy, by = (sv - ay * sy) / n;
    const float l = float(bx), t = float(by), r = float(ax * nx + bx), b = float(ay * ny + by);
    if (left)
        *left = l;
    if (top)
        *top = t;
    if (right)
        *right = r;
    if (bottom)
        *bottom = b;
    // Stored in the order left, top, right, bottom, whichever output pointers were null.
    m_VidTrk.m_Calibration[0] = l;
    m_VidTrk.m_Calibration[1] = t;
    m_VidTrk.m_Calibration[2] = r;
    m_VidTrk.m_Calibration[3] = b;
    return TRUE;
}

// An empty stored block still gives a non-null pointer; null means the kind is absent.
const QByteArray* CUTContext::GetAnalysisInfo(int kind) const {
    auto it = m_Analysis.find(kind);
    return it == m_Analysis.end() ? nullptr : &it->second;
}

// A full table still accepts a new block for a kind it already holds; only a further kind is
// refused.
BOOL CUTContext::SetAnalysisInfo(int kind, const QByteArray& block) {
    if (block.size() > kUTMaxAnalysisBlock ||
        (!m_Analysis.count(kind) && m_Analysis.size() >= size_t(kUTMaxAnalysisEntries)))
        return FALSE;
    m_Analysis.insert_or_assign(kind, block);
    return TRUE;
}

namespace {
// Calls f for each defined gate with an id from 1 to 9 on a defined channel. With enabledOnly a
// disabled channel hides all its gates, even enabled ones.
template <class F> void eachPeakGate(const std::list<UTFn7>& channels, BOOL enabledOnly, F&& f) {
    for (const UTFn7& ch : channels) {
        if (!ch.m_Defined || (enabledOnly && !ch.m_Enabled))
            continue;
        for (const auto& [id, g] : ch.Gates()) {
            if (id < 1 || id > 9 || !g.m_Defined || (enabledOnly && !g.m_Enabled))
                continue;
            f(g);
        }
    }
}
} // namespace

float CUTContext::GetMaximumPeakGateEnd(BOOL enabledOnly) const {
    // Starting from 0 means that gates ending below 0 also give 0.
    float best = 0.0f;
    eachPeakGate(m_Channels, enabledOnly, [&](const CUTGate& g) { best = std::max(best, g.GetGateEnd()); });
    return best;
}

float CUTContext::GetMaximumPeakGateThickness(BOOL enabledOnly) const {
    float best = 0.0f;
    eachPeakGate(m_Channels, enabledOnly, [&](const CUTGate& g) { best = std::max(best, g.m_Width); });
    return best;
}

// The first gate seeds both limits, so starts of 5 and 12 give 5, where a seed of 0 would have
// won. Without a matching gate both outputs become 0 and the answer is FALSE.
BOOL CUTContext::GetMinMaxPeakGate(float* minStart, float* maxEnd, BOOL enabledOnly, int) const {
    bool any = false;
    float lo = 0.0f, hi = 0.0f;
    eachPeakGate(m_Channels, enabledOnly, [&](const CUTGate& g) {
        lo = any ? std::min(lo, g.m_Start) : g.m_Start;
        hi = any ? std::max(hi, g.GetGateEnd()) : g.GetGateEnd();
        any = true;
    });
    if (minStart)
        *minStart = lo;
    if (maxEnd)
        *maxEnd = hi;
    return any ? TRUE : FALSE;
}

namespace {
// Compares with the unscaled entries, as the second getter argument is 0. In a list of 0, 5, 10
// and 20 a value of 12 becomes 10; a tie such as 7.5 keeps the earlier entry, 5. An empty list
// leaves the value alone.
float nearestListed(float v, const CUTCaps& caps, float (CUTCaps::*get)(int, int) const, int n) {
    if (n <= 0)
        return v;
    float best = (caps.*get)(0, 0);
    for (int i = 1; i < n; ++i) {
        const float f = (caps.*get)(i, 0);
        if (std::fabs(f - v) < std::fabs(best - v))
            best = f;
    }
    return best;
}

template <class T> T clampStep(T v, int lo, int hi, int step) {
    // A maximum below the minimum means no limits, and would be undefined behaviour for
    // std::clamp.
    if (hi >= lo)
        v = T(std::clamp<int>(int(v), lo, hi));
    if (step > 1)
        v = T(int(v) / step * step);
    return v;
}
} // namespace

// Works from the record passed in, which need not be this context's own, and does not store it.
BOOL CUTContext::RoundToHardwareValue(const CUTCaps* caps) {
    if (!caps)
        return FALSE;
    const CUTCaps& c = *caps;
    // The system values are settled before the loop, because each channel takes them over instead
    // of rounding its own.
    m_System.m_Prf = clampStep<int16_t>(m_System.m_Prf, c.GetMinPrfHz(), c.GetMaxPrfHz(), 1);
    m_System.m_Voltage = clampStep<int16_t>(m_System.m_Voltage, c.GetMinHT(), c.GetMaxHT(), c.GetHTResolution());
    for (UTFn7& ch : m_Channels) {
        if (c.GetMaxGain() >= c.GetMinGain())
            ch.m_Gain = std::clamp(ch.m_Gain, float(c.GetMinGain()), float(c.GetMaxGain()));
        // With steps of 0.5 a gain of 33.3 is 66.6 steps, rounded to 67, which gives 33.5.
        if (c.GetGainResolution() > 0.0f)
            ch.m_Gain = float(std::round(ch.m_Gain / c.GetGainResolution()) * c.GetGainResolution());
        ch.m_PulseWidth = clampStep<int16_t>(ch.m_PulseWidth, c.GetMinPW(), c.GetMaxPW(), c.GetPWResolution());
        ch.m_Prf = m_System.m_Prf;
        ch.m_Voltage = m_System.m_Voltage;
        if (c.GetNumDigFreq() > 0) {
            // The same nearest search written out, since GetDigFreq takes one argument and does
            // not fit nearestListed.
            float best = c.GetDigFreq(0);
            for (int i = 1; i < c.GetNumDigFreq(); ++i) {
                if (std::fabs(c.GetDigFreq(i) - ch.m_DigFreq) < std::fabs(best - ch.m_DigFreq))
                    best = c.GetDigFreq(i);
            }
            ch.m_DigFreq = best;
        }
        ch.m_HighPass = nearestListed(ch.m_HighPass, c, &CUTCaps::GetHighPassFreq, c.GetNumHighPass());
        ch.m_LowPass = nearestListed(ch.m_LowPass, c, &CUTCaps::GetLowPassFreq, c.GetNumLowPass());
        // A negative count marks a list of tap counts, which must not be compared with a
        // frequency.
        if (c.GetNumRect() > 0)
            ch.m_RectFreq = nearestListed(ch.m_RectFreq, c, &CUTCaps::GetRectFreq, c.GetNumRect());
        if (c.GetMaxAvg() > 0)
            ch.m_Averages = int16_t(std::clamp<int>(ch.m_Averages, 0, c.GetMaxAvg()));
    }
    return TRUE;
}
