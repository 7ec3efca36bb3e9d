/*
 * Holds the set-up of a printed page header, a table of captions and report texts with four
 * margins, and puts it on paper, on a picture or into an RTF report. Captions, margins and the
 * choice of fields come from Reset or LoadINI; FillCString then takes the texts out of a report
 * and keeps them in m_Texts. Print and Report only show what is kept there, so FillCString has to
 * run first, and again after a place or the report changes. Print also leaves the remaining plot
 * area behind for ScalePlotRect. The prompt functions settle whether a report file is extended or
 * replaced and pass that on to CReportHelper.
 */
#include "CPrintHeader.h"

#include "CRTFHelper.h"
#include "CReportHelper.h"

#include "outside/corvat/UTFn16.h"
#include "outside/vunlib/CDC.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// Default captions by row and column, as the report page names its fields.
const char* const kDefaultCaptions[CPrintHeader::kRows][CPrintHeader::kColumns] = {
    {"Report", "Contract", "Client"},        {"Location", "Drawing", "Item"},
    {"Weld Num.", "Material", "Dimensions"}, {"Nom. Thick.", "Datum", "Operator"},
    {"Procedure", "Equipment", "Probes"},    {"Scanner", "Scan Info", "Scan Area"}};
// Default field of each place: the field whose name the place's default caption stands for.
const char* const kDefaultFields[CPrintHeader::kRows][CPrintHeader::kColumns] = {
    {"Report No.", "Contract No.", "Client"}, {"Location", "Drawing No.", "Item"},
    {"Weld No.", "Material", "Dimensions"},   {"Thickness", "Datum", "Operator"},
    {"Procedure", "Equipment", "Probes"},     {"Scanner", "Scan Info", "Scan Area"}};

QString sectionOr(const QString& section) {
    return section.isEmpty() ? QString::fromLatin1(CPrintHeader::kDefaultSection) : section;
}

QString marginKey(int i) {
    return QStringLiteral("Margin%1").arg(i);
}
// Row and column count from 1 here, giving Caption11 to Caption63, while margin keys count from 0.
// The digits stand side by side, so the keys stay distinct only while both numbers are below ten.
// Changing the pattern would cut users off from their saved settings.
QString captionKey(int r, int c) {
    return QStringLiteral("Caption%1%2").arg(r).arg(c);
}
QString fieldKey(int r, int c) {
    return QStringLiteral("Field%1%2").arg(r).arg(c);
}
bool inTable(int row, int column) {
    return row >= 1 && row <= CPrintHeader::kRows && column >= 1 && column <= CPrintHeader::kColumns;
}

} // namespace

// Only the pointer to the field table is kept, so the table must outlive this object and its
// copies. It has to be set before Reset, which looks the default fields up in it.
CPrintHeader::CPrintHeader(const PrintHeaderField* fields) : m_pFields(fields) {
    Reset();
}

void CPrintHeader::Reset() {
    // 15 mm on every side, in 0.1 mm with y upwards.
    m_Margins[0] = 150;
    m_Margins[1] = 150;
    m_Margins[2] = -150;
    m_Margins[3] = 150;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            m_Captions[r][c] = QString::fromLatin1(kDefaultCaptions[r][c]);
            // Fields are matched by exact name. A default name that the table does not hold leaves
            // the place at field 0.
            m_Places[r][c] = 0;
            for (int f = 0; f < GetFieldCount(); ++f) {
                if (qstrcmp(m_pFields[f].name, kDefaultFields[r][c]) == 0)
                    m_Places[r][c] = f;
            }
        }
    }
}

// The table ends at the first entry with a null name, and one without that end mark would be read
// past its end. A null table counts as empty, which also keeps the loops over it from touching the
// pointer.
int CPrintHeader::GetFieldCount() const {
    int n = 0;
    while (m_pFields && m_pFields[n].name)
        ++n;
    return n;
}

int CPrintHeader::GetPlaceField(int row, int column) const {
    return inTable(row, column) ? m_Places[row - 1][column - 1] : -1;
}

// A place outside the table or a field number the table does not hold is ignored and the old
// choice stays. LoadINI relies on this to drop unusable stored numbers.
void CPrintHeader::SetPlaceField(int row, int column, int field) {
    if (inTable(row, column) && field >= 0 && field < GetFieldCount())
        m_Places[row - 1][column - 1] = field;
}

QString CPrintHeader::GetCaption(int row, int column) const {
    if (!inTable(row, column))
        return QString();
    return m_Captions[row - 1][column - 1];
}

void CPrintHeader::SetCaption(int row, int column, const QString& text) {
    if (inTable(row, column))
        m_Captions[row - 1][column - 1] = text;
}

void CPrintHeader::LoadINI(const QString& section) {
    // Starting from the defaults makes each current value the fallback for its own key. A key
    // missing from the section thus gives the built-in value and not whatever this object held
    // before.
    Reset();
    const QString s = sectionOr(section);
    for (int i = 0; i < 4; ++i)
        m_Margins[i] = Profile::getInt(s, marginKey(i), m_Margins[i]);
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            m_Captions[r - 1][c - 1] = Profile::getString(s, captionKey(r, c), m_Captions[r - 1][c - 1]);
            // A stored row the table does not hold keeps the default.
            SetPlaceField(r, c, Profile::getInt(s, fieldKey(r, c), m_Places[r - 1][c - 1]));
        }
    }
}

BOOL CPrintHeader::SaveINI(const QString& section) const {
    const QString s = sectionOr(section);
    BOOL ok = TRUE;
    // The write stands before && ok on purpose: the other way round, the first failure would skip
    // all later writes. As it is, everything is attempted and one failure still makes the result
    // FALSE.
    for (int i = 0; i < 4; ++i)
        ok = Profile::writeInt(s, marginKey(i), m_Margins[i]) && ok;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            ok = Profile::writeString(s, captionKey(r, c), m_Captions[r - 1][c - 1]) && ok;
            ok = Profile::writeInt(s, fieldKey(r, c), m_Places[r - 1][c - 1]) && ok;
        }
    }
    return ok;
}

QString CPrintHeader::GetText(int row, int column) const {
    return inTable(row, column) ? m_Texts[row - 1][column - 1] : QString();
}

// Copies the text of each place's field out of the report, so the report is not needed any more
// when printing. Every text is cleared first, which means a null report or an unusable field
// number leaves blanks and no remains of an earlier report.
void CPrintHeader::FillCString(const UTFn16* report) {
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            m_Texts[r][c].clear();
            const int field = m_Places[r][c];
            if (!report || field < 0 || field >= GetFieldCount())
                continue;
            const PrintHeaderField& f = m_pFields[field];
            // An offset of 0 marks a field that takes nothing from the report and stays blank. A
            // length of 0 means no limit, while any greater length cuts the text to that many
            // characters.
            QString text = f.offset > 0 ? report->GetTextAt(f.offset) : QString();
            m_Texts[r][c] = f.length > 0 ? text.left(f.length) : text;
        }
    }
}

// Turns 0.1 mm into 0.01 inch, 254 to the inch: 150 * 100 / 254 gives 59. Integer division drops
// the fraction towards zero, so a right margin of -150 gives exactly -59 and both sides match.
int CPrintHeader::MarginInInch100(int i) const {
    return GetMargin(i) * 100 / 254;
}

// Takes the full page in rect and hands back what is left under the table, in the same y
// direction. With a null dc nothing is drawn but the areas are still worked out, so the layout can
// be had without printing.
void CPrintHeader::Print(CDC* dc, CPrintInfo*, CRect* rect) {
    if (!rect)
        return;
    // Down the page is -1 with y upwards (printing), +1 on a picture with y downwards.
    const int down = rect->bottom < rect->top ? -1 : 1;
    // All four edges move inwards: the right margin is negative and is added, and the vertical
    // ones follow down. On a page with top 1000 and bottom 0, down is -1, so 59 units of margin
    // give a top of 941 and a bottom of 59.
    CRect page(rect->left + MarginInInch100(0), rect->top + down * MarginInInch100(1),
               rect->right + MarginInInch100(2), rect->bottom - down * MarginInInch100(3));
    const int height = kRows * kRowHeight;
    const int tableBottom = page.top + down * height;
    if (dc) {
        // Font and pen are changed below, and the matching RestoreDC gives the caller its own
        // back.
        dc->SaveDC();
        QFont font = dc->GetFont();
        font.setPointSize(7);
        dc->SetFont(font);
        dc->SetPen(RGB(0, 0, 0), 1);
        const int width = page.right - page.left;
        // One line more than there are rows, so that the table is closed at the bottom; the column
        // lines do the same on the right.
        for (int r = 0; r <= kRows; ++r) {
            const int y = page.top + down * r * kRowHeight;
            dc->MoveTo(page.left, y);
            dc->LineTo(page.right, y);
        }
        for (int c = 0; c <= kColumns; ++c) {
            // Multiplying before dividing keeps rounding from adding up: a width of 700 gives
            // lines at 0, 233, 466 and 700, so the last one meets the right edge. The texts use
            // the same formula and stay aligned with the lines.
            const int x = page.left + width * c / kColumns;
            dc->MoveTo(x, page.top);
            dc->LineTo(x, tableBottom);
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const QString caption = m_Captions[r][c];
                // Without a caption the text stands alone, with no colon in front of it.
                const QString cell =
                    caption.isEmpty() ? m_Texts[r][c] : caption + QStringLiteral(": ") + m_Texts[r][c];
                dc->TextOut(page.left + width * c / kColumns + 4, page.top + down * (r * kRowHeight + 4),
                            cell);
            }
        }
        dc->RestoreDC();
    }
    *rect = CRect(page.left, tableBottom + down * kHeaderGap, page.right, page.bottom);
    // The area is stored with its smaller values at left and top whichever way y runs.
    // ScalePlotRect needs this, since std::clamp requires its lower bound not to exceed the upper
    // one.
    m_PlotArea = CRect(std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                       std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
}

// Pulls each edge of rect into the plot area left by the last Print and answers 1 if any of them
// moved. Before a Print the area is empty, and rect is left alone with 0. Edges are limited one by
// one, so proportions can change, and a rectangle wholly outside shrinks to nothing on the border.
int CPrintHeader::ScalePlotRect(CRect* rect) const {
    if (!rect || m_PlotArea.IsRectEmpty())
        return 0;
    const CRect before = *rect;
    auto clamp = [](LONG v, LONG lo, LONG hi) { return std::clamp(v, lo, hi); };
    rect->left = clamp(rect->left, m_PlotArea.left, m_PlotArea.right);
    rect->right = clamp(rect->right, m_PlotArea.left, m_PlotArea.right);
    // With y upwards the area's top is the larger value: the same bounds hold for both.
    rect->top = clamp(rect->top, m_PlotArea.top, m_PlotArea.bottom);
    rect->bottom = clamp(rect->bottom, m_PlotArea.top, m_PlotArea.bottom);
    return before == *rect ? 0 : 1;
}

// Hands the header to an RTF writer instead of drawing it, and answers 0 without a writer or a
// path. The path is only tested for being empty; nothing is written to it here.
int CPrintHeader::Report(CRTFHelper* writer, const QString& path, CSize* size, int) {
    if (!writer || path.isEmpty())
        return 0;
    std::vector<CRTFHelper::HeaderCell> cells;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cells.push_back({m_Captions[r][c], m_Texts[r][c]});
    // The cells were gathered row by row into one flat list, so the writer needs the column count
    // to find where each row ends.
    writer->SetHeader(std::move(cells), kColumns);
    // The writer gets distances from the edges, so the right margin, stored negative, is turned
    // positive.
    writer->SetMargins(MarginInInch100(0), MarginInInch100(1), -MarginInInch100(2), MarginInInch100(3));
    // Asked only once the header and margins are set, so the answer can take them into account.
    if (size)
        *size = writer->PictureArea();
    return 1;
}

// A null path becomes an empty one, which the other overload answers with 2 and no question.
int CPrintHeader::PromptAppendOverwrite(const char* path) {
    return PromptAppendOverwrite(QString::fromLocal8Bit(path ? path : ""));
}

// Answers 0 to append, 1 to write the file anew and 2 to give up. The first two also record the
// choice for this path in CReportHelper, while giving up records nothing. A file that does not
// exist yet counts as written anew, without a question.
int CPrintHeader::PromptAppendOverwrite(const QString& path) {
    if (path.isEmpty())
        return 2;
    if (!QFileInfo::exists(path)) {
        CReportHelper::SetOverwrite(path, true);
        return 1;
    }
    const int answer =
        messageBox(QStringLiteral("The report file %1 already exists.\n\nYes adds the report to "
                                  "the end of it, No replaces it.")
                       .arg(path),
                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        CReportHelper::SetOverwrite(path, false);
        return 0;
    }
    if (answer == IDNO) {
        CReportHelper::SetOverwrite(path, true);
        return 1;
    }
    return 2;
}

// path must not be null: its text is the name first offered, and it receives the chosen name only
// on success. After a cancel in either dialog the caller's name is unchanged.
BOOL CPrintHeader::PromptReportFile(QString* path, const QString& title) {
    FileDialogCall call;
    call.title = title;
    call.fileName = *path;
    call.filters = nameFiltersFromPairs(QStringLiteral("Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("RTF");
    // Appending to an existing report is asked below, not as a replacement.
    call.overwritePrompt = false;
    // The order matters: the append question is about the name just chosen and is skipped when the
    // file dialog is cancelled.
    if (!runFileDialog(call) || PromptAppendOverwrite(call.fileName) == 2)
        return FALSE;
    *path = call.fileName;
    return TRUE;
}
