/*
 * Works out names for processed TOFD files, shortens or crops a record in place, and writes
 * samples as text. A name is split into folder, base, old suffix and number; the tag counts read
 * from the old suffix are then raised, and candidates are put together until the exists callback
 * answers false. The crop and the CSV both pass their rectangle through limitArea first, so their
 * indices stay inside the buffer. Samples lie A-scan after A-scan, so sample s of A-scan a is at a
 * * N + s, in 64-bit arithmetic.
 */
#include "TofdSaveRules.h"

#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tofdsave {

namespace {

struct Tag {
    const char* name;
    uint32_t flags;
};

// The position in this table is also the index into the counts arrays and sets the order of tags
// in a suffix. An entry with two bits, such as 0xC0, is raised once when either or both are set.
// The entries without a name have no flags, so they are neither counted nor written.
constexpr Tag kTags[kTagCount] = {
    {"Straight", 0x1}, {"Linear", 0x2},  {"SAFT", 0x4}, {"Partial", 0x8}, {"Normal", 0x10},
    {"Join", 0x20},    {"Remove", 0xC0}, {nullptr, 0},  {nullptr, 0},     {"Reverse", 0x200},
};

// A number no count or trailing file number goes beyond, so that nothing overflows.
constexpr long long kMaxNumber = 999999999;
// Candidates tried before the last one is taken as it is.
constexpr int kMaxCandidates = 100000;

struct SplitName {
    QString folder; // drive and folder, with the trailing separator
    QString file;   // file name without extension
    QString ext;    // extension with its dot
};

SplitName splitPath(const QString& path) {
    SplitName s;
    // Either separator may come last. Without one, slash is -1, which makes the folder empty and
    // the name the whole path. The dot is searched for only after the separator, so a dot in a
    // folder name does not start an extension.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    s.folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        s.file = name.left(dot);
        s.ext = name.mid(dot);
    } else {
        s.file = name;
    }
    return s;
}

// The decimal digits at pos (none: -1), with pos moved past them.
long long readNumber(const QString& text, int& pos) {
    // -1 tells "no digits" apart from a written 0; the first digit then starts from 0.
    long long n = -1;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the limit to ASCII.
    while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        // Limiting at each digit keeps n * 10 + 9 well inside 64 bits, however long the run of
        // digits is.
        n = std::min(kMaxNumber, (n < 0 ? 0 : n) * 10 + (text.at(pos).unicode() - '0'));
        ++pos;
    }
    return n;
}

// Tags come out in table order, not in the order the processing was done, and a count of 1 is left
// unwritten: Linear once and SAFT twice give "(Linear,SAFT2)".
QString suffixOf(const int counts[kTagCount]) {
    QString s;
    for (int i = 0; i < kTagCount; ++i) {
        if (!kTags[i].name || counts[i] == 0)
            continue;
        s += s.isEmpty() ? QStringLiteral("(") : QStringLiteral(",");
        s += QLatin1String(kTags[i].name);
        if (counts[i] > 1)
            s += QString::number(counts[i]);
    }
    if (!s.isEmpty())
        s += QLatin1Char(')');
    return s;
}

QString numberText(long long n) {
    return n != 0 ? QString::number(n) : QString();
}

} // namespace

const char* tagName(int index) {
    return index >= 0 && index < kTagCount ? kTags[index].name : nullptr;
}

uint32_t tagFlags(int index) {
    return index >= 0 && index < kTagCount ? kTags[index].flags : 0;
}

bool fileExists(const QString& path) {
    return QFileInfo::exists(path);
}

QString MakeProcessedName(const QString& name, uint32_t flags, const FileExists& exists) {
    QString path = name;
    if (path.endsWith(QLatin1Char('*')))
        path.chop(1);
    SplitName s = splitPath(path);
    int counts[kTagCount] = {};

    // An old suffix "(...)" is cut out of the file name; a "(Chan ...)" group stays in it.
    QString oldSuffix;
    // Only the last "(" is looked at, so earlier groups remain part of the base name.
    const int open = s.file.lastIndexOf(QLatin1Char('('));
    if (open >= 0) {
        const int close = s.file.lastIndexOf(QLatin1Char(')'));
        if (close >= open) {
            // A group shorter than four characters is compared with as many leading letters of
            // "Chan", so "(Ch)" and an empty "()" also stay in the name.
            const int k = std::min(4, std::max(0, close - open - 1));
            const bool channel =
                s.file.mid(open + 1, k).compare(QStringLiteral("Chan").left(k), Qt::CaseInsensitive) == 0;
            if (!channel) {
                // The closing parenthesis is left out of oldSuffix, but text behind it is joined
                // to the base: "scan(SAFT)7" becomes "scan7", whose 7 is then read as the trailing
                // number.
                oldSuffix = s.file.mid(open, close - open);
                s.file = s.file.left(open) + s.file.mid(close + 1);
            }
        }
    }
    for (int i = 0; i < kTagCount; ++i) {
        if (!kTags[i].name)
            continue;
        const QString tag = QLatin1String(kTags[i].name);
        // The search is case-sensitive. A tag without a number counts as 1, "SAFT3" as 3, and if a
        // tag occurs more than once the last occurrence decides.
        for (int at = oldSuffix.indexOf(tag); at >= 0; at = oldSuffix.indexOf(tag, at + 1)) {
            int pos = at + int(tag.size());
            const long long n = readNumber(oldSuffix, pos);
            counts[i] = n < 2 ? 1 : int(n);
        }
    }

    // The trailing number; a name of digits only keeps its leading zeros as the base.
    int digits = 0;
    while (digits < s.file.size() && s.file.at(s.file.size() - 1 - digits).isDigit() &&
           s.file.at(s.file.size() - 1 - digits).unicode() < 128)
        ++digits;
    long long number = 0;
    if (digits > 0) {
        int first = int(s.file.size()) - digits;
        // For "0012" the base becomes "00" and the number 12; for "000" no digit is left,
        // readNumber gives -1 and the number becomes 0. In "scan007" the zeros belong to the
        // number, so the base is "scan" and the number is written back as 7.
        if (first == 0) {
            while (first < s.file.size() && s.file.at(first) == QLatin1Char('0'))
                ++first;
        }
        int pos = first;
        number = std::max(0LL, readNumber(s.file, pos));
        s.file.truncate(first);
    }

    // Captures by reference, so each call sees the counts as the loop below has just raised them.
    auto candidate = [&](long long n) {
        return s.folder + s.file + numberText(n) + suffixOf(counts) + s.ext;
    };
    QString result;
    if (flags != 0) {
        // The counts go up before the first test because the processing has just been applied.
        // "weld3(SAFT)" with flag 0x4 tries "weld3(SAFT2)", then "weld3(SAFT3)"; the number 3
        // stays as it is.
        for (int tries = 0; tries < kMaxCandidates; ++tries) {
            for (int i = 0; i < kTagCount; ++i) {
                if (kTags[i].flags & flags)
                    counts[i] = std::min<long long>(kMaxNumber, counts[i] + 1);
            }
            result = candidate(number);
            if (!exists(result))
                break;
        }
    } else {
        // Here the tag counts stay and the number grows, starting with the name's own: "scan" is
        // tried as "scan", "scan1", "scan2", since 0 is written as nothing.
        for (int tries = 0; tries < kMaxCandidates; ++tries, number = std::min(kMaxNumber, number + 1)) {
            result = candidate(number);
            if (!exists(result))
                break;
        }
    }
    return result;
}

int TrimmedCount(const CUTTofd& record) {
    const int M = record.m_NumAscans, N = record.m_NumSamples;
    if (!record.m_pData || M <= 0 || N <= 0)
        return 0;
    // Walks back from the last A-scan and stops at the first non-zero sample, so empty A-scans
    // between filled ones are kept.
    int k = M;
    while (k > 0) {
        const int8_t* a = record.m_pData + int64_t(k - 1) * N;
        if (std::any_of(a, a + N, [](int8_t s) { return s != 0; }))
            break;
        --k;
    }
    return std::max(k, 1);
}

BOOL TrimEmptyAscans(CUTTofd& record, CUTScanAxis* fastAxis, BOOL testing) {
    const int k = TrimmedCount(record);
    if (k <= 0 || k >= record.m_NumAscans)
        return FALSE;
    // The buffer keeps its size: the kept A-scans are at its front, so lowering the count is
    // enough.
    if (!testing) {
        record.m_NumAscans = k;
        const float end = record.m_ScanStart + record.m_ScanStep * float(k);
        // With an axis, the end comes from the axis's own start and step, and the record copies it
        // so that the two agree.
        if (fastAxis) {
            fastAxis->SetNumBins(k);
            fastAxis->SetEnd(fastAxis->GetStart() + fastAxis->GetStepSize() * float(k));
            record.m_ScanEnd = fastAxis->GetEnd();
        } else {
            record.m_ScanEnd = end;
        }
    }
    return TRUE;
}

namespace {

// The area normalised and limited to the record's buffer.
WinRect limitArea(const CUTTofd& record, WinRect area) {
    // Normalising has to come before the intersection: a rectangle dragged from right to left
    // would otherwise count as empty.
    area.NormalizeRect();
    WinRect all(0, 0, std::max(0, record.m_NumAscans), std::max(0, record.m_NumSamples));
    WinRect r;
    if (!record.m_pData || !r.IntersectRect(area, all))
        return WinRect();
    return r;
}

} // namespace

BOOL PartialSave(CUTTofd& record, UTFn7* channel, CUTScanAxis* fastAxis, WinRect area) {
    const WinRect r = limitArea(record, area);
    if (r.IsRectEmpty())
        return FALSE;
    // Still needed after m_NumSamples has changed: it is the stride of the old buffer and the
    // divisor of the depth remap.
    const int oldN = record.m_NumSamples;
    const int n = r.Width(), w = r.Height();
    auto* data = static_cast<int8_t*>(std::malloc(size_t(n) * size_t(w)));
    if (!data)
        return FALSE;
    // Each kept A-scan is copied as one piece of w samples, which closes the gaps left by the
    // dropped rows.
    for (int i = 0; i < n; ++i)
        std::memcpy(data + int64_t(i) * w, record.m_pData + int64_t(r.left + i) * oldN + r.top, size_t(w));
    // The old buffer goes only after the new one is filled; the returns above leave the record as
    // it was. The record's buffer is released with free, so its replacement must come from malloc.
    std::free(record.m_pData);
    record.m_pData = data;

    const float freq = record.m_DigFreq;
    // Samples divided by MHz give µs: a top of 50 at 100 MHz moves the time by 0.5 µs. Without a
    // frequency the time stays.
    const float shiftUs = freq > 0.0f ? float(r.top) / freq : 0.0f;
    if (CUTGate* gate = channel ? channel->GetGate(1) : nullptr) {
        // The gate's own units: µs, or depth through v / 2000 (the gate's clock scale).
        gate->SetGateStart(gate->GetGateStart() + gate->ClkToUnit(float(r.top), FALSE));
        gate->SetGateWidth(gate->ClkToUnit(float(w), FALSE));
    }
    // Uses the old start and step, so it must come before either is overwritten: start 10, step
    // 0.5 and left 20 give 20.
    const float start = record.m_ScanStep * float(r.left) + record.m_ScanStart;
    if (fastAxis) {
        fastAxis->SetStart(start);
        fastAxis->SetNumBins(n);
        fastAxis->SetEnd(start + fastAxis->GetStepSize() * float(n));
        record.m_ScanStart = fastAxis->GetStart();
        record.m_ScanEnd = fastAxis->GetEnd();
        record.m_ScanStep = fastAxis->GetStepSize();
    } else {
        record.m_ScanStart = start;
        record.m_ScanEnd = start + record.m_ScanStep * float(n);
    }
    record.m_NumAscans = n;
    record.m_NumSamples = w;
    record.m_LateralWaveTime = 0.0f;
    record.m_BackWallTime = 0.0f;
    record.m_FirstSampleTime += shiftUs;
    if (record.m_ProcessFlags & (TOFD_LINEAR | TOFD_DEPTH_KNOWN)) {
        // Both ends are copied first because m_DepthStart changes before m_DepthEnd is worked out.
        // A range of 0 to 40 over 400 samples, cropped to 100..300, becomes 10 to 30.
        const float d0 = record.m_DepthStart, d1 = record.m_DepthEnd;
        record.m_DepthStart = d0 + (d1 - d0) * float(r.top) / float(oldN);
        record.m_DepthEnd = d0 + (d1 - d0) * float(r.bottom) / float(oldN);
    }
    record.m_ProcessFlags |= TOFD_PARTIAL;
    return TRUE;
}

BOOL WriteCsv(const QString& path, const CUTTofd& record, WinRect area) {
    const WinRect r = limitArea(record, area);
    QByteArray text;
    if (!r.IsRectEmpty()) {
        const int N = record.m_NumSamples;
        // Five bytes are the longest cell, "-128,"; the cap keeps the reservation within an int,
        // and the text can still grow beyond it.
        text.reserve(int(std::min<int64_t>(int64_t(r.Width()) * r.Height() * 5, 1 << 28)));
        char cell[8];
        // Lines run across the A-scans while the buffer runs along them, so neighbouring cells are
        // N bytes apart.
        for (LONG row = r.top; row < r.bottom; ++row) {
            for (LONG col = r.left; col < r.right; ++col) {
                const int len = std::snprintf(cell, sizeof cell, col + 1 < r.right ? "%d," : "%d",
                                              int(record.m_pData[int64_t(col) * N + row]));
                text.append(cell, len);
            }
            text.append("\r\n", 2);
        }
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so an early return
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    if (file.write(text) != text.size())
        return FALSE;
    return file.commit() ? TRUE : FALSE;
}

} // namespace tofdsave
