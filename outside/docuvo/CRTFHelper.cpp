/*
 * Builds a page of RTF from header cells and a picture and writes it to a report, as a new
 * document or spliced in before the closing brace of an old one. CreateWMF comes first: InitDC and
 * InsertScanSaveAndClose fail while there is no temporary picture. SetHeader and SetMargins belong
 * before InitDC, because PictureArea works from them and is measured again when the page is saved.
 * The whole document is put together in memory before the report is opened for writing.
 */
#include "CRTFHelper.h"

#include "CMetaFileDC.h"
#include "CReportHelper.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace {
// 1440 twips to the inch: 14.4 to a unit of 0.01 inch.
int twips(int units) {
    // Multiplies first to stay in integers; the fraction is dropped, so the page width 827 gives
    // 11908, not 11908.8.
    return units * 144 / 10;
}

constexpr int kHeaderRows = 6;
// A report larger than this is not read back to append to it.
constexpr qint64 kMaxReportSize = qint64(512) * 1024 * 1024;

QString pictureFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt may have no runtime folder to offer; the general temporary folder then serves.
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

CRTFHelper::CRTFHelper(QWidget* view) : m_pView(view) {}

CRTFHelper::~CRTFHelper() {
    RemoveWMF();
}

BOOL CRTFHelper::CreateWMF() {
    RemoveWMF();
    auto file = std::make_unique<QTemporaryFile>(pictureFolder() + QStringLiteral("/report-XXXXXX.png"));
    if (!file->open())
        return FALSE;
    m_pPicture = std::move(file);
    return TRUE;
}

void CRTFHelper::RemoveWMF() {
    // Destroying the QTemporaryFile also deletes it from disk, so this is harmless when no picture
    // was made.
    m_pPicture.reset();
}

void CRTFHelper::SetHeader(std::vector<HeaderCell> cells, int columns) {
    m_Header = std::move(cells);
    // At least one column, since PictureArea divides by this number.
    m_nColumns = std::max(columns, 1);
}

void CRTFHelper::SetMargins(int left, int top, int right, int bottom) {
    const int m[4] = {left, top, right, bottom};
    // A third of the page width (275) is the limit for each side, so opposite margins leave at
    // least 277 units across and 619 down.
    for (int i = 0; i < 4; ++i)
        m_Margins[i] = std::clamp(m[i], 0, kPageWidth / 3);
}

CSize CRTFHelper::PictureArea() const {
    // Rounds up so that a part-filled last row counts: 18 cells in 3 columns give 20 / 3 = 6 rows.
    // With the default margins of 59 the area is then 709 wide and 1169 - 118 - 162 - 30 = 859
    // high.
    const int rows =
        m_Header.empty() ? 0 : int((m_Header.size() + size_t(m_nColumns) - 1) / size_t(m_nColumns));
    // The header's rows, a paragraph below it, and the picture's own paragraph.
    const int header = rows > 0 ? rows * kHeaderRow + 30 : 0;
    const int w = kPageWidth - m_Margins[0] - m_Margins[2];
    const int h = kPageHeight - m_Margins[1] - m_Margins[3] - header - 30;
    return CSize(std::max(w, 1), std::max(h, 1));
}

BOOL CRTFHelper::InitDC(CMetaFileDC* dc, CSize& size) {
    if (!dc || !m_pPicture)
        return FALSE;
    // size is also an output: the caller sees the area chosen here and can draw to it.
    if (size.cx <= 0 || size.cy <= 0)
        size = PictureArea();
    return dc->Create(int(size.cx), int(size.cy));
}

BOOL CRTFHelper::InsertScanSaveAndClose(CMetaFileDC* dc, const QString& path, int flag, CPrintHeader*) {
    if (!dc || !m_pPicture || path.isEmpty())
        return FALSE;
    const QImage picture = dc->Close();
    if (picture.isNull())
        return FALSE;
    // The picture also goes to the temporary file, where it can be looked at when a report fails.
    m_pPicture->resize(0);
    if (!picture.save(m_pPicture.get(), "PNG"))
        return FALSE;
    m_pPicture->flush();

    const CSize area = PictureArea();
    // One pixel counts as one unit of 0.01 inch. Width and height are capped separately, so a
    // picture larger than the area in one direction only is squeezed in that direction.
    const QByteArray body = PageBody(m_Header, m_nColumns, picture, std::min<int>(picture.width(), area.cx),
                                     std::min<int>(picture.height(), area.cy), area.cx);
    // Taken only once the picture is ready, so a failure before this point leaves the mark for the
    // next try.
    const bool overwrite = CReportHelper::TakeOverwrite(path);
    QByteArray document;
    QFile old(path);
    if (!overwrite && old.exists()) {
        if (!old.open(QIODevice::ReadOnly) || old.size() > kMaxReportSize)
            return FALSE;
        // The page break goes in front of the added page only; a new document never starts with
        // one.
        document = AppendToDocument(old.readAll(), flag ? QByteArray("\\page\n") + body : body);
        old.close();
        // Not a report this writer can add to: left as it is.
        if (document.isEmpty())
            return FALSE;
    } else {
        document = NewDocument(body, m_Margins[0], m_Margins[1], m_Margins[2], m_Margins[3]);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return FALSE;
    if (out.write(document) != document.size()) {
        out.cancelWriting();
        return FALSE;
    }
    return out.commit() ? TRUE : FALSE;
}

QByteArray CRTFHelper::Escape(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u < 0x20) {
            // Other control characters, such as tab and carriage return, are dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
    return out;
}

QByteArray CRTFHelper::PageBody(const std::vector<HeaderCell>& cells, int columns, const QImage& picture,
                                int pictureWidth, int pictureHeight, int textWidth) {
    QByteArray out;
    columns = std::max(columns, 1);
    const int rows = int((cells.size() + size_t(columns) - 1) / size_t(columns));
    for (int r = 0; r < rows && r < kHeaderRows * 4; ++r) {
        out += "\\trowd\\trgaph70\\trrh" + QByteArray::number(twips(kHeaderRow));
        // \cellx is the right edge of a cell, counted from the margin, not its width. Multiplying
        // before dividing puts the last edge exactly at the text width: 709 in 3 columns gives
        // 236, 472 and 709.
        for (int c = 1; c <= columns; ++c)
            out +=
                "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs"
                "\\brdrw10\\cellx" +
                QByteArray::number(twips(textWidth * c / columns));
        out += '\n';
        for (int c = 0; c < columns; ++c) {
            const size_t i = size_t(r * columns + c);
            // A short last row is filled with empty cells, because each \cellx of the row needs
            // its \cell.
            const HeaderCell cell = i < cells.size() ? cells[i] : HeaderCell();
            out += "\\pard\\intbl\\fs16 ";
            if (!cell.caption.isEmpty())
                out += "{\\b " + Escape(cell.caption) + ":} ";
            out += Escape(cell.text) + "\\cell\n";
        }
        out += "\\row\n";
    }
    if (rows > 0)
        out += "\\pard\\par\n";
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // \picw and \pich are in pixels, \picwgoal and \pichgoal the printed size in twips.
    out += "\\pard\\qc{\\pict\\pngblip\\picw" + QByteArray::number(picture.width()) + "\\pich" +
           QByteArray::number(picture.height()) + "\\picwgoal" + QByteArray::number(twips(pictureWidth)) +
           "\\pichgoal" + QByteArray::number(twips(pictureHeight)) + '\n';
    const QByteArray hex = png.toHex();
    // Line breaks between hex digits mean nothing in RTF; they only keep the lines short, at 64
    // bytes each.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += "}\\par\n";
    return out;
}

QByteArray CRTFHelper::NewDocument(const QByteArray& body, int left, int top, int right, int bottom) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\n";
    out += "\\paperw" + QByteArray::number(twips(kPageWidth)) + "\\paperh" +
           QByteArray::number(twips(kPageHeight)) + "\\margl" + QByteArray::number(twips(left)) + "\\margr" +
           QByteArray::number(twips(right)) + "\\margt" + QByteArray::number(twips(top)) + "\\margb" +
           QByteArray::number(twips(bottom)) + "\n\\f0\\fs20\n";
    out += body;
    out += "}\n";
    return out;
}

QByteArray CRTFHelper::AppendToDocument(const QByteArray& existing, const QByteArray& body) {
    if (!existing.startsWith("{\\rtf"))
        return {};
    qsizetype end = existing.size();
    // Trailing blanks, line ends and null bytes are skipped to find the brace that closes the
    // document.
    while (end > 0 && (existing[end - 1] == '\n' || existing[end - 1] == '\r' || existing[end - 1] == ' ' ||
                       existing[end - 1] == '\0'))
        --end;
    if (end == 0 || existing[end - 1] != '}')
        return {};
    // Dropping that brace opens the document group again; body goes inside it and a new brace
    // closes it. The old fonts and margins stay in force.
    QByteArray out = existing.left(end - 1);
    if (!out.endsWith('\n'))
        out += '\n';
    out += body;
    out += "}\n";
    return out;
}
