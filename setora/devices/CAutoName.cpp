/*
 * Remembers recent paths by comparing bare file names first, then appending while there is room
 * and shifting the oldest out once the list is full.
 */
#include "CAutoName.h"
#include <algorithm>

const int CAutoName::m_nMaxList = CAutoName::kMaxList;

CAutoName::CAutoName() = default;
CAutoName::~CAutoName() = default;

CAutoName* CAutoName::CreateObject() {
    return new CAutoName;
}

QString CAutoName::StripName(const char* path) {
    const QString p = QString::fromLocal8Bit(path ? path : "");
    // Both separators and a drive's colon end the folder part.
    const int cut = std::max(
        {p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char('\\')), p.lastIndexOf(QLatin1Char(':'))});
    // With no separator cut is -1 and the whole text is kept; "C:\scans\a.scn" gives cut 8 and
    // "a.scn".
    return p.mid(cut + 1);
}

void CAutoName::Add(const char* path) {
    const QString name = StripName(path);
    for (int i = 0; i < m_nCount; ++i) {
        if (StripName(m_List[i].toLocal8Bit().constData()) == name)
            return;
    }
    if (m_nCount < kMaxList)
        m_List[m_nCount++] = QString::fromLocal8Bit(path ? path : "");
    else
        Shift(path);
}

void CAutoName::Shift(const char* path) {
    // Add calls this only on a full list, so m_nCount stays as it is: a, b, c plus d becomes b, c,
    // d.
    for (int i = 0; i + 1 < kMaxList; ++i)
        m_List[i] = m_List[i + 1];
    m_List[kMaxList - 1] = path ? QString::fromLocal8Bit(path) : QString();
}

QString& CAutoName::Guess() {
    m_strGuess.clear();
    return m_strGuess;
}

QString CAutoName::GetEntry(int i) const {
    return i >= 0 && i < m_nCount ? m_List[i] : QString();
}
