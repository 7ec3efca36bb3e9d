#include "CPrintHeader.h"

namespace {
// Default captions by row and column, as the report page names its fields.
const char* const kDefaultCaptions[CPrintHeader::kRows][CPrintHeader::kColumns] = {
    {"Report", "Contract", "Client"},       {"Location", "Drawing", "Item"},
    {"Weld Num.", "Material", "Dimensions"}, {"Nom. Thick.", "Datum", "Operator"},
    {"Procedure", "Equipment", "Probes"},    {"Scanner", "Scan Info", "Scan Area"}};
} // namespace

CPrintHeader::CPrintHeader() { Reset(); }

void CPrintHeader::Reset() {
    // 15 mm on every side, in 0.1 mm with y upwards.
    m_Margins[0] = 150;
    m_Margins[1] = 150;
    m_Margins[2] = -150;
    m_Margins[3] = 150;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            m_Captions[r][c] = QString::fromLatin1(kDefaultCaptions[r][c]);
    }
}

QString CPrintHeader::GetCaption(int row, int column) const {
    if (row < 1 || row > kRows || column < 1 || column > kColumns)
        return QString();
    return m_Captions[row - 1][column - 1];
}

void CPrintHeader::SetCaption(int row, int column, const QString& text) {
    if (row >= 1 && row <= kRows && column >= 1 && column <= kColumns)
        m_Captions[row - 1][column - 1] = text;
}
