/*
 * Offers a grid of buttons built from one table, which holds each button's command id, caption and
 * technique number. The constructor turns the rows into push buttons, and OnCommand looks a
 * clicked id up in the same table. A technique click stores its number and ends with OK, while
 * Open and Browse end with their own ids as the result. Nothing is created or opened here; the
 * caller acts on the result.
 */
#include "CDlgMasterMenu.h"

#include "platform/StringTable.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

struct MenuButton {
    UINT id;
    const char* caption;
    int technique; // -1: a command, not a technique
};

// Row order matters: the constructor derives grid cells from it and expects nine technique rows
// first, then the commands. A doubled ampersand shows as a plain one, while a single one marks the
// shortcut letter.
const MenuButton kButtons[] = {
    {1228, "TOFD - Single Channel\n(Two Probe)", 0},
    {1229, "TOFD - Multiple\nChannel && Probes", 2},
    {1230, "Line Scan - Combined\nPulse Echo &&TOFD", 7},
    {1231, "Corrosion Monitoring\nusing Video Tracking\n(Single Channel)", 5},
    {1232, "Corrosion Monitoring using\nPerpendicular Encoders\n(Single Channel)", 10},
    {1233, "Corrosion Monitoring\nusing Polar Encoders\n(Single Channel)", 11},
    {1235, "Corrosion Monitoring\nusing Video Tracking\n(Multiple Channel)", 12},
    {1236, "Corrosion Monitoring using\nPerpendicular Encoders\n(Multiple Channel)", 3},
    {1238, "Corrosion Monitoring\nusing Polar Encoders\n(Multiple Channel)", 13},
    {UINT(CDlgMasterMenu::ID_OPEN), "&Open...", -1},
    {UINT(CDlgMasterMenu::ID_BROWSE), "&Browse...", -1},
    {2, "Cancel", -1},
};

// Texts are keyed by button id, so a new technique row in kButtons needs its own entry here.
const StringTableRegistrar g_strings{
    {1228, "Create default Inspection Setup for single-channel (2-probe) TOFD"},
    {1229, "Create default Inspection Setup for multi-channel TOFD"},
    {1230, "Create default Inspection Setup for combined Pulse Echo and/or TOFD single-axis line scanning"},
    {1231, "Create default Inspection Setup for Corrosion Mapping using Video Tracking"},
    {1232, "Create default Inspection Setup for Corrosion Mapping using perpendicular encoders"},
    {1233, "Create default Inspection Setup for Corrosion Mapping using polar encoders"},
    {1235, "Create default Inspection Setup for multi-channel Corrosion Mapping using Video Tracking"},
    {1236,
     "Create default Inspection Setup for multi-channel Corrosion Mapping using perpendicular encoders"},
    {1238, "Create default Inspection Setup for multi-channel Corrosion Mapping using polar encoders"},
};

} // namespace

// Gives -1 both for a command and for an unknown id, because 0 is a real technique. For example,
// 1236 gives 3 and ID_OPEN gives -1.
int CDlgMasterMenu::TechniqueOf(UINT buttonId) {
    for (const MenuButton& b : kButtons) {
        if (b.id == buttonId)
            return b.technique;
    }
    return -1;
}

QList<UINT> CDlgMasterMenu::ButtonIds() {
    QList<UINT> ids;
    for (const MenuButton& b : kButtons)
        ids << b.id;
    return ids;
}

CDlgMasterMenu::CDlgMasterMenu(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("New Setup..."));
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (const MenuButton& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        // Otherwise Qt would let Enter press one of these buttons by default in a dialog.
        button->setAutoDefault(false);
        Cfg::setControlId(button, int(b.id));
        m_buttons << button;
        // Technique buttons in three columns; the commands in the last row.
        if (b.technique >= 0)
            grid->addWidget(button, i / 3, i % 3);
        else
            grid->addWidget(button, 3, i - 9);
        // Counts commands too: Open is row 9 of the table, so it lands in column 9 - 9 = 0 of the
        // last grid row, and Cancel in column 2.
        ++i;
    }
}

BOOL CDlgMasterMenu::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    for (QPushButton* button : m_buttons)
        button->setEnabled(true);
    return TRUE;
}

BOOL CDlgMasterMenu::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        const int technique = TechniqueOf(id);
        if (technique >= 0) {
            // Stored before done, so it is in place when the caller gets OK. After any other
            // result it keeps its old value, initially 0, which is also a valid technique, so the
            // result must be checked first.
            m_nTechnique = technique;
            done(int(Cfg::IdOk));
            return TRUE;
        }
        if (id == UINT(ID_OPEN) || id == UINT(ID_BROWSE)) {
            done(int(id));
            return TRUE;
        }
        if (id == Cfg::IdCancel) {
            done(Cfg::IdCancel);
            return TRUE;
        }
    }
    return CCfgDialog::OnCommand(id, code, control);
}
