#pragma once
// CDlgOverlayLine: the line overlay's colour and arrow heads (dialog 148). It keeps its values between
// uses; with an item it starts from the item's values and OK writes them back to it.
#include "setora/framework/CCfgDialog.h"

#include "platform/WinTypes.h"

class CColorButton;
class CItemTofdOverlay;
class QCheckBox;

class CDlgOverlayLine : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 148;
    static constexpr int IDC_START = 1111;
    static constexpr int IDC_END = 1112;
    static constexpr int IDC_COLOUR = 1113;

    explicit CDlgOverlayLine(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK();
    // The arrow bits of the overlay flags the check boxes stand for.
    DWORD ArrowFlags() const;

    QCheckBox* startBox() const { return m_pStart; }
    QCheckBox* endBox() const { return m_pEnd; }
    CColorButton* colourButton() const { return m_pColour; }

    CItemTofdOverlay* m_pItem = nullptr;
    COLORREF m_Colour = 0xFF000000;
    BOOL m_bStart = FALSE;
    BOOL m_bEnd = FALSE;

private:
    QCheckBox* m_pStart = nullptr;
    QCheckBox* m_pEnd = nullptr;
    CColorButton* m_pColour = nullptr;
};
