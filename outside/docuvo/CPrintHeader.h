#pragma once
// CPrintHeader: the page set-up of printed settings and reports: four page margins and the
// captions of the 18 report header fields (six rows of three columns).
#include "platform/WinTypes.h"
#include <QString>

class CPrintHeader {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 3;

    CPrintHeader();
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
    // Captions and margins back to their defaults.
    void Reset();

private:
    int m_Margins[4];
    QString m_Captions[kRows][kColumns];
};
