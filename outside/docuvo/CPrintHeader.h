#pragma once
// CPrintHeader: the page set-up of printed settings and reports: four page margins and, for each
// of the 18 places of the report header (six rows of three columns), its caption and the field of
// the header field table printed there; kept in the application profile.
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

#include <QString>

class CDC;
class CPrintInfo;
class CRTFHelper;
class UTFn16;

// One report header field: its name, the byte offset of its text in the report record (-1 when the
// field is not stored there) and its largest length in characters. A table ends with a null name.
struct PrintHeaderField {
    const char* name;
    int offset;
    int length;
};

class CPrintHeader {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 3;
    // The profile section used when LoadINI or SaveINI is given none.
    static constexpr const char* kDefaultSection = "PageSetup";

    explicit CPrintHeader(const PrintHeaderField* fields = nullptr);
    // The field table the header was built on, or null.
    const PrintHeaderField* GetFields() const { return m_pFields; }
    // Margin i (0 left, 1 top, 2 right, 3 bottom), added to the page rectangle's edges in the
    // page's units (0.1 mm, y upwards): left + m0, top - m1, right + m2, bottom + m3.
    int GetMargin(int i) const { return (i >= 0 && i < 4) ? m_Margins[i] : 0; }
    void SetMargin(int i, int value) {
        if (i >= 0 && i < 4)
            m_Margins[i] = value;
    }
    // Caption of header row 1..6, column 1..3; empty outside the table.
    QString GetCaption(int row, int column) const;
    void SetCaption(int row, int column, const QString& text);
    // The row of the field table printed at row 1..6, column 1..3 (0, the table's first row, when
    // nothing is chosen); -1 outside the table.
    int GetPlaceField(int row, int column) const;
    // Chooses a row of the field table for a place; a row the table does not hold is ignored.
    void SetPlaceField(int row, int column, int field);
    // The number of rows of the field table (0 without one).
    int GetFieldCount() const;
    // Captions, field choices and margins back to their defaults.
    void Reset();

    // The text printed at row 1..6, column 1..3, as the last FillCString left it.
    QString GetText(int row, int column) const;
    // Takes each place's text from the report record, at the offset its field names.
    void FillCString(const UTFn16* report);
    // Prints the header at the top of the page rectangle, inside the margins, and leaves in rect the
    // area below it for the picture. Units are the context's: 0.01 inch, y upwards when it prints
    // (rect's bottom below its top), y downwards on a report picture.
    void Print(CDC* dc, CPrintInfo* info, CRect* rect);
    // Keeps the picture rectangle inside the area the last Print left; non-zero when it changed it.
    int ScalePlotRect(CRect* rect) const;
    // Hands the header of a report page to the writer, which saves it with the picture to path, and
    // answers in size the picture area that remains on the page (0.01 inch); non-zero on success.
    int Report(CRTFHelper* writer, const QString& path, CSize* size, int flags);
    // Asks what to do with an existing report file: 0 append the report to it, 1 write a new file
    // (also the answer when it does not exist yet), 2 cancel. The next report written to the
    // path follows the answer.
    static int PromptAppendOverwrite(const char* path);
    static int PromptAppendOverwrite(const QString& path);
    // Asks for the RTF report file (the file dialog, proposing *path, then the append/overwrite
    // question); FALSE when either was cancelled.
    static BOOL PromptReportFile(QString* path, const QString& title = QStringLiteral("Export to RTF (Word)"));

    // The height of the printed header in 0.01 inch.
    static constexpr int kRowHeight = 22;
    static constexpr int kHeaderGap = 15;
    // Page margin i in 0.01 inch.
    int MarginInInch100(int i) const;

    // Reads the margins and captions from the application profile (section empty: the default
    // section); a value missing there keeps its default.
    void LoadINI(const QString& section = QString());
    // Writes them to the application profile; FALSE when the profile could not be written.
    BOOL SaveINI(const QString& section = QString()) const;

private:
    const PrintHeaderField* m_pFields;
    int m_Margins[4];
    QString m_Captions[kRows][kColumns];
    int m_Places[kRows][kColumns];
    QString m_Texts[kRows][kColumns];
    // The area the last Print left for the picture (normalised), empty before the first.
    CRect m_PlotArea;
};
