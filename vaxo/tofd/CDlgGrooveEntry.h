#pragma once
// CDlgGrooveEntry: a known groove distance in mm (dialog 1219); 0 means none and shows an empty field.
#include "setora/framework/CCfgDialog.h"

class CEditFloat;

class CDlgGrooveEntry : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 1219;
    static constexpr int IDC_DISTANCE = 33059;
    static constexpr int IDC_DISTANCE_SPIN = 33060;

    explicit CDlgGrooveEntry(QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    // Reads the field (without validation) into m_fDistance and closes with result.
    void OnDestroy(int result);

    CEditFloat* distanceEdit() const { return m_editDistance; }

    CEditFloat* m_editDistance = nullptr;
    float m_fDistance = 0.0f;
};
