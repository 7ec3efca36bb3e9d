#include "CPrintHeader.h"

#include "platform/Profile.h"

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
            m_Places[r][c] = 0;
            for (int f = 0; f < GetFieldCount(); ++f) {
                if (qstrcmp(m_pFields[f].name, kDefaultFields[r][c]) == 0)
                    m_Places[r][c] = f;
            }
        }
    }
}

int CPrintHeader::GetFieldCount() const {
    int n = 0;
    while (m_pFields && m_pFields[n].name)
        ++n;
    return n;
}

int CPrintHeader::GetPlaceField(int row, int column) const {
    return inTable(row, column) ? m_Places[row - 1][column - 1] : -1;
}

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
