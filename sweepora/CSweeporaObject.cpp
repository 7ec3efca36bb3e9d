/*
 * Recognises scan-plan CSV files and moves them between disk and an inspection context by way of
 * one member, m_Rows. Reading starts in the path form of Export: FFFn3 loads the rows, FFFn5
 * checks that this happened, and the context form hands them to scanplan::readContext with the
 * fixed capabilities. Import goes the other way: scanplan::writeContext fills the rows, Save puts
 * them on disk and they are then dropped. FFFn2 looks only at the start of a file and leaves the
 * rows alone.
 */
#include "CSweeporaObject.h"

#include "ScanPlanReader.h"
#include "ScanPlanRows.h"
#include "ScanPlanWriter.h"

#include "parsova/NumberText.h"

#include "outside/corvat/CUTContext.h"

#include <QFile>

#include <cstring>
#include <exception>

namespace {

const char kErrorOpening[] = "Error opening Sweepora CSV file";
const char kErrorHeader[] = "Error reading Sweepora CSV header";
const char kErrorNoHeader[] = "Error reading Sweepora CSV data (no header)";
const char kErrorImporting[] = "Error importing Sweepora CSV";
const char kErrorWriting[] = "Error writing Sweepora CSV";
const char kErrorCreating[] = "Error creating Sweepora CSV file";
const char kFilter[] = "Sweepora CSV Files (*.csv)|*.csv|";

// Lines a recogniser looks at, and the characters of each it keeps.
constexpr int kRecogniseLines = 5;
constexpr qint64 kRecogniseWidth = 255;
// Bytes of overlong lines a recogniser passes over before it stops looking (a file that is no text).
constexpr qint64 kRecogniseBudget = 1 << 20;

QString pathOf(const char* path) {
    return QFile::decodeName(QByteArray(path));
}

// Whether a file's first line, without its double quotes, begins with the scan-plan tag.
bool isHeader(QByteArray line) {
    // Works on its own copy, so the caller's line keeps its quotes. Only the beginning is
    // compared, so a line break or further elements after the tag do not matter.
    line.replace('"', QByteArray());
    return line.startsWith("UTCSVHDR");
}

// Opens path for reading and hands the open file to step; error when it cannot be opened.
template <class Step> const char* withOpenFile(const char* path, const char* error, Step step) {
    if (!path)
        return error;
    QFile file(pathOf(path));
    if (!file.open(QIODevice::ReadOnly))
        return error;
    // The file closes when this returns, so step must not keep the reference.
    return step(file);
}

// Writes little-endian 32-bit words into the record from a byte offset on.
void words(UTCAPS& caps, int offset, std::initializer_list<uint32_t> values) {
    auto* bytes = reinterpret_cast<unsigned char*>(&caps);
    for (uint32_t v : values) {
        // Shifting out the low byte first fixes the layout whatever the host's byte order:
        // 0x00010008 becomes 08 00 01 00. Nothing here checks that the offset stays inside the
        // record.
        for (int b = 0; b < 4; ++b)
            bytes[offset + b] = static_cast<unsigned char>(v >> (8 * b));
        offset += 4;
    }
}

uint32_t bitsOf(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void floats(UTCAPS& caps, int offset, std::initializer_list<float> values) {
    for (float v : values) {
        words(caps, offset, {bitsOf(v)});
        offset += 4;
    }
}

UTCAPS scanPlanCaps() {
    UTCAPS caps;
    // Bytes that no table below covers stay 0. Offsets count bytes, so the nine words from 128 end
    // at 164, where the next floats start; a table that grows would run into its neighbour.
    std::memset(&caps, 0, sizeof caps);
    words(caps, 128,
          {0x00010000, 0x00010000, 0x00000001, 0, 0x00000001, 0x00000001, 0x00010008, 0x0000FFFF, 6});
    floats(caps, 164, {175.0f, 87.5f, 43.75f, 21.875f, 10.9375f, 5.46875f});
    floats(caps, 228, {4096.0f, 4096.0f});
    words(caps, 236,
          {0x01000100, 0x000803E8, 0x02000000, 0x010E0032, 1, 1, 0x0226000F, 5, 0, 0xFFF60003, 0x0000006E});
    floats(caps, 280, {0.1f});
    words(caps, 284, {8});
    floats(caps, 288, {0.55f, 1.0f, 2.0f, 3.5f, 7.0f, 13.0f, 23.0f});
    words(caps, 356, {8});
    floats(caps, 360, {0.2f, 0.4f, 0.7f, 1.25f, 2.5f, 4.25f, 8.0f, 15.0f});
    words(caps, 428, {8});
    floats(caps, 432, {0.235f, 0.45f, 1.1f, 2.05f, 5.1f, 10.2f, 20.4f});
    words(caps, 500, {0x00100020, 0x00100010, 6, 0x00010000, 0x42400064, 0, 0x00004000, 1});
    return caps;
}

} // namespace

const UTCAPS CSweeporaObject::m_Caps = scanPlanCaps();

CSweeporaObject::CSweeporaObject() {
    m_strOpenFilter = QString::fromLatin1(kFilter);
    m_strSaveFilter = QString::fromLatin1(kFilter);
}

CSweeporaObject::~CSweeporaObject() = default;

int CSweeporaObject::FFFn2(const char* path) {
    // Cleared first, so a refused file does not keep the answer given for an earlier one.
    m_bSettingsOnly = 0;
    if (!path)
        return 0;
    QFile file(pathOf(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray lines[kRecogniseLines];
    qint64 budget = kRecogniseBudget;
    bool looking = true;
    for (int i = 0; looking && i < kRecogniseLines && !file.atEnd(); ++i) {
        // The start of the line; the rest of a long line is passed over, within the budget.
        QByteArray& line = lines[i];
        // One character more than is kept, so that a line of exactly 255 characters still brings
        // its line break and counts as ended; that is tested before the cut removes it.
        line = file.readLine(kRecogniseWidth + 1);
        bool ended = line.endsWith('\n');
        line.truncate(kRecogniseWidth);
        if (i == 0 && !isHeader(line))
            return 0;
        while (!ended && !file.atEnd()) {
            const QByteArray rest = file.readLine(1 << 16);
            budget -= rest.size();
            if (rest.isEmpty() || budget < 0) {
                // Running out of budget is no refusal: lines not reached stay empty and the first
                // line still decides.
                looking = false;
                break;
            }
            ended = rest.endsWith('\n');
        }
    }
    // Catches an empty file, for which the loop never ran.
    if (!isHeader(lines[0]))
        return 0;
    // A row 4 of 200 gives 0 here, a row 4 of 0 gives 1. kRecogniseLines must stay above kDataRow,
    // or this would index past the array.
    m_bSettingsOnly = parsova::toInt(lines[scanplan::kDataRow].constData()) == 0 ? 1 : 0;
    return 1;
}

UTTechniqueType CSweeporaObject::GetTechnique() {
    return UT_TOFD;
}

void CSweeporaObject::DeleteContents() {
    // Flag and rows go together, because FFFn5 takes the flag as proof that rows are loaded.
    m_bHdrLoaded = 0;
    m_Rows.DeleteContents();
}

const char* CSweeporaObject::FFFn3(QFile&) {
    return kErrorHeader;
}

const char* CSweeporaObject::FFFn3(const char* path) {
    SetName(path);
    if (!m_Rows.Load(path))
        return kErrorOpening;
    m_bHdrLoaded = 1;
    return nullptr;
}

const char* CSweeporaObject::FFFn5(QFile&) {
    return m_bHdrLoaded ? nullptr : kErrorNoHeader;
}

const char* CSweeporaObject::FFFn5(const char* path) {
    SetName(path);
    // Nothing is read from the opened file; the data is already in m_Rows, and the step only looks
    // at the flag.
    return withOpenFile(path, kErrorOpening, [this](QFile& file) { return FFFn5(file); });
}

const char* CSweeporaObject::Export(const char* path, CUTContext* context, UTFn4*, UTFn1*) {
    try {
        if (const char* error = FFFn3(path))
            return error;
        if (const char* error = FFFn5(path))
            return error;
    } catch (const std::exception&) {
        return kErrorOpening;
    }
    return Export(context) ? nullptr : kErrorImporting;
}

BOOL CSweeporaObject::Export(CUTContext* context) {
    return context && scanplan::readContext(m_Rows, m_Caps, *context) ? TRUE : FALSE;
}

const char* CSweeporaObject::ExportPeaks(UTFn4*) {
    return nullptr;
}

const char* CSweeporaObject::ExportRF(UTFn1*, UTFn4*) {
    return nullptr;
}

const char* CSweeporaObject::FFFn4(QFile& file) {
    SetName(file);
    return nullptr;
}

const char* CSweeporaObject::FFFn4(const char* path) {
    return withOpenFile(path, kErrorCreating, [this](QFile& file) { return FFFn4(file); });
}

const char* CSweeporaObject::Import(const char* path, CUTContext* context, int withData, UTFn4*, UTFn1*) {
    if (!path || !context)
        return kErrorWriting;
    try {
        // Save runs only after writeContext has succeeded, so a refused scan leaves any file
        // already at path untouched.
        const BOOL saved = scanplan::writeContext(*context, withData, m_Rows) && m_Rows.Save(path);
        m_Rows.DeleteContents();
        return saved ? nullptr : kErrorWriting;
    } catch (const std::exception&) {
        m_Rows.DeleteContents();
        return kErrorWriting;
    }
}
