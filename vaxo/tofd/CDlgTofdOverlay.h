#pragma once
// CDlgTofdOverlay: the overlay tool (dialog 146) for Add Text/Line Overlays (32917). Its buttons start
// a new text overlay (after the text dialog), a line with the line dialog's current settings or a
// custom line (after the line dialog); Close ends the tool. A click on an existing overlay makes a
// tool with the overlay's id as edit id, which places that overlay again.
#include "CToolDialog.h"

class CDlgOverlayLine;
class CDlgOverlayText;
class QPushButton;

class CDlgTofdOverlay : public CToolDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 146;
    static constexpr int IDC_TEXT = 1097;
    static constexpr int IDC_LINE = 1098;
    static constexpr int IDC_CUSTOM_LINE = 1100;
    // States of the step.
    static constexpr int kTextPlaced = 1097;
    static constexpr int kLineChosen = 1098;
    static constexpr int kLineStartPlaced = 1099;
    static constexpr int kClose = 8;

    explicit CDlgTofdOverlay(CTofdView* view, int editId = -1);
    int DoModal() override;

    void OnText();
    void OnLine();
    void OnCustomLine();
    void OnClose();

    CDlgOverlayText* textDialog() const { return m_pTextDlg; }
    CDlgOverlayLine* lineDialog() const { return m_pLineDlg; }
    QPushButton* button(int id) const;

    // The overlay being edited; -1 for a new one.
    int m_nEditID = -1;

protected:
    UINT ToolCommand() const override { return 32917; }

private:
    CDlgOverlayText* m_pTextDlg = nullptr;
    CDlgOverlayLine* m_pLineDlg = nullptr;
};
