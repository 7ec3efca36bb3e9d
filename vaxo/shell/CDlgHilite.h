#pragma once
// CDlgHilite: "Highlight": the lower and upper depth of the scan view's flashing highlight (0 to
// 100000). Apply hands the range to the view at once, OK ends with it, Cancel ends without.
#include "setora/framework/CCfgDialog.h"

#include <functional>

class QDoubleSpinBox;

class CDlgHilite : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT { IDD = 256, IDC_LOWER = 1254, IDC_UPPER = 1255, IDC_APPLY = 12321 };

    CDlgHilite(QWidget* parent, float lower, float upper);

    float GetLower() const;
    float GetUpper() const;
    // Called by Apply and OK with (lower, upper).
    std::function<void(float, float)> onApply;

    void OnApply();

private:
    QDoubleSpinBox* m_lower;
    QDoubleSpinBox* m_upper;
};
