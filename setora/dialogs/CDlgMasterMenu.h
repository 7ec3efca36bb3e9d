#pragma once
// CDlgMasterMenu: the start-up menu of File > New Setup: one button per inspection for which a default
// set-up can be made, and Open and Browse. It only records the choice: OK with the chosen technique,
// or the Open (57601) or Browse (32848) command as its result, which the application then runs.
#include "setora/framework/CCfgDialog.h"

class QPushButton;

class CDlgMasterMenu : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 1213;
    static constexpr int ID_OPEN = 57601;
    static constexpr int ID_BROWSE = 32848;

    explicit CDlgMasterMenu(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    // The technique a button stands for; -1 for a button that is no technique button.
    static int TechniqueOf(UINT buttonId);
    // The button ids in the menu's order.
    static QList<UINT> ButtonIds();

    // The chosen inspection technique, read by the application after OK.
    int32_t m_nTechnique = 0;

private:
    QList<QPushButton*> m_buttons;
};
