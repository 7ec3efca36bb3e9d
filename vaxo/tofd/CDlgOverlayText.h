#pragma once
// CDlgOverlayText: the text overlay's text, colours, size and anchor (dialog 147). It keeps its values
// between uses; with an item it starts from the item's values and OK writes them back to it.
#include "setora/framework/CCfgDialog.h"

#include "platform/WinTypes.h"

class CColorButton;
class CItemTofdOverlay;
class QComboBox;
class QLineEdit;

class CDlgOverlayText : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 147;
    static constexpr int IDC_TEXT = 1101;
    static constexpr int IDC_SIZE = 1102;
    static constexpr int IDC_ANCHOR = 1106;
    static constexpr int IDC_TEXT_COLOUR = 1107;
    static constexpr int IDC_BACK_COLOUR = 1108;
    static constexpr UINT IDS_NO_TEXT = 62494;

    explicit CDlgOverlayText(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Refuses a text of spaces only (62494, the dialog stays); otherwise stores the values (and the
    // item's) and closes with 1.
    void OnOK();

    QLineEdit* textEdit() const { return m_pText; }
    QComboBox* sizeBox() const { return m_pSize; }
    QComboBox* anchorBox() const { return m_pAnchor; }
    CColorButton* textColourButton() const { return m_pTextColour; }
    CColorButton* backColourButton() const { return m_pBackColour; }

    CItemTofdOverlay* m_pItem = nullptr;
    QString m_strText;
    COLORREF m_TextColour = 0xFF000000;
    COLORREF m_BackColour = 0xFF000000;
    int m_nSize = 9;
    int m_nAnchor = 1;

private:
    QLineEdit* m_pText = nullptr;
    QComboBox* m_pSize = nullptr;
    QComboBox* m_pAnchor = nullptr;
    CColorButton* m_pTextColour = nullptr;
    CColorButton* m_pBackColour = nullptr;
};
