/*
 * Shows and edits the four A-scan cursors, two amplitudes and two time base positions, that belong
 * to the parent CAscanDlgBar. The bar holds the values, types and colours; the dialog copies them
 * into its edits with Load() and writes them back with Save(), followed by a redraw. Create()
 * builds the controls and must run before the other methods have an effect, as they return early
 * without a window or a bar. Button clicks and spin steps arrive through OnCommand(), and both
 * ways of closing end in OnCancel(), which detaches the dialog from the bar and deletes it later.
 */
#include "CDlgAscanCursor.h"

#include "setora/controls/CEditFloat.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgMainFrame.h"

#include "platform/ColorRef.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Registered during static initialisation, keyed by control id.
const StringTableRegistrar g_cursorStrings{
    {CDlgAscanCursor::IDC_AMP1,
     "Enter the amplitude value for the cursor or click [Cursor] to select using mouse"},
    {CDlgAscanCursor::IDC_AMP2,
     "Enter the amplitude value for the cursor or click [Cursor] to select using mouse"},
    {CDlgAscanCursor::IDC_TIME1,
     "Enter the timebase position for the cursor or click [Cursor] to select using mouse"},
    {CDlgAscanCursor::IDC_TIME2,
     "Enter the timebase position for the cursor or click [Cursor] to select using mouse"},
    {CDlgAscanCursor::IDC_AMPLITUDE, "Toggle display of live A-scan amplitude cursors"},
    {CDlgAscanCursor::IDC_TIMEBASE, "Toggle display of live A-scan timebase cursors"},
    {CDlgAscanCursor::IDC_CURSOR_TIME1, "Select timebase cursor position using the mouse"},
    {CDlgAscanCursor::IDC_CURSOR_TIME2, "Select timebase cursor position using the mouse"},
    {CDlgAscanCursor::IDC_CURSOR_AMP1, "Select amplitude cursor position using the mouse"},
    {CDlgAscanCursor::IDC_CURSOR_AMP2, "Select amplitude cursor position using the mouse"},
};

// The main frame's commands of the function keys F2 to F8, which the dialog passes on.
UINT functionKeyCommand(int key) {
    switch (key) {
    case Qt::Key_F2:
        return ID_ASCAN_RESET;
    case Qt::Key_F3:
        return ID_ASCAN_ZOOM_IN;
    case Qt::Key_F4:
        return ID_ASCAN_ZOOM_OUT;
    case Qt::Key_F5:
        return ID_ASCAN_SCROLL_LEFT;
    case Qt::Key_F6:
        return ID_ASCAN_SCROLL_RIGHT;
    case Qt::Key_F7:
        return ID_ASCAN_DOCK;
    case Qt::Key_F8:
        return ID_ASCAN_CURSORS;
    default:
        return 0;
    }
}

// Cursor indexes in the bar: amplitude 1, amplitude 2, time base 1, time base 2.
constexpr int kAmp1 = 0;
constexpr int kAmp2 = 1;
constexpr int kTime1 = 2;
constexpr int kTime2 = 3;

} // namespace

// Creates no controls yet; that is left to Create(). The dialog is modeless so that the A-scan can
// be used while it is open.
CDlgAscanCursor::CDlgAscanCursor(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("A-scan Cursors"));
    setModal(false);
}

// Clears the bar's pointer only if it still refers to this dialog, since OnCancel() may have
// cleared it already and another dialog may have taken the place before this one is deleted.
CDlgAscanCursor::~CDlgAscanCursor() {
    if (CAscanDlgBar* bar = Bar(); bar && bar->m_pCursorDlg == this)
        bar->m_pCursorDlg = nullptr;
}

// Null when the parent is missing or is some other widget, so callers must test it. It is looked
// up each time because Create() can change the parent.
CAscanDlgBar* CDlgAscanCursor::Bar() const {
    return dynamic_cast<CAscanDlgBar*>(parentWidget());
}

QWidget* CDlgAscanCursor::GetControl(UINT id) const {
    return GetDlgItem(id);
}

// Creates the controls and their layout without values. The small helpers give each control its
// id, by which OnCommand() and GetControl() tell them apart.
void CDlgAscanCursor::buildWindow() {
    auto edit = [this](UINT id) {
        auto* e = new CEditFloat(this);
        Cfg::setControlId(e, int(id));
        return e;
    };
    auto spin = [this](UINT id, QWidget* buddy) {
        auto* s = new SpinButton(this);
        Cfg::setControlId(s, int(id));
        s->setBuddy(buddy);
        return s;
    };
    auto button = [this](UINT id, const QString& text) {
        auto* b = new QPushButton(text, this);
        // In a dialog, Qt would otherwise let the Enter key in an edit press one of these buttons.
        b->setAutoDefault(false);
        Cfg::setControlId(b, int(id));
        return b;
    };
    auto label = [this](UINT id, const QString& text) {
        auto* l = new QLabel(text, this);
        Cfg::setControlId(l, int(id));
        return l;
    };

    m_editTime1 = edit(IDC_TIME1);
    m_editTime2 = edit(IDC_TIME2);
    m_editAmp2 = edit(IDC_AMP2);
    m_editAmp1 = edit(IDC_AMP1);
    m_checkAmplitude = new QCheckBox(QStringLiteral("Amplitude"), this);
    Cfg::setControlId(m_checkAmplitude, IDC_AMPLITUDE);
    m_checkTimebase = new QCheckBox(QStringLiteral("Timebase"), this);
    Cfg::setControlId(m_checkTimebase, IDC_TIMEBASE);
    m_timeDiff = label(IDC_TIME_DIFF, QString());
    m_ampDiff = label(IDC_AMP_DIFF, QString());
    // The three unit labels stay empty here; Init() fills them with the bar's unit text.
    m_units[0] = label(IDC_UNITS1, QString());
    m_units[1] = label(IDC_UNITS2, QString());
    m_units[2] = label(IDC_UNITS_DIFF, QString());

    auto* timeBox = new QGroupBox(QStringLiteral("Timebase"), this);
    auto* timeGrid = new QGridLayout(timeBox);
    timeGrid->addWidget(new QLabel(QStringLiteral("#1"), timeBox), 0, 0);
    timeGrid->addWidget(m_editTime1, 0, 1);
    timeGrid->addWidget(spin(12092, m_editTime1), 0, 2);
    timeGrid->addWidget(m_units[0], 0, 3);
    timeGrid->addWidget(button(IDC_CURSOR_TIME1, QStringLiteral("Cursor")), 0, 4);
    timeGrid->addWidget(new QLabel(QStringLiteral("#2"), timeBox), 1, 0);
    timeGrid->addWidget(m_editTime2, 1, 1);
    timeGrid->addWidget(spin(12093, m_editTime2), 1, 2);
    timeGrid->addWidget(m_units[1], 1, 3);
    timeGrid->addWidget(button(IDC_CURSOR_TIME2, QStringLiteral("Cursor")), 1, 4);
    timeGrid->addWidget(new QLabel(QStringLiteral("Diff"), timeBox), 2, 0);
    timeGrid->addWidget(m_timeDiff, 2, 1);
    timeGrid->addWidget(m_units[2], 2, 3);

    auto* ampBox = new QGroupBox(QStringLiteral("Amplitude"), this);
    auto* ampGrid = new QGridLayout(ampBox);
    ampGrid->addWidget(new QLabel(QStringLiteral("#1"), ampBox), 0, 0);
    ampGrid->addWidget(m_editAmp1, 0, 1);
    ampGrid->addWidget(spin(12094, m_editAmp1), 0, 2);
    ampGrid->addWidget(label(12089, QStringLiteral("%")), 0, 3);
    ampGrid->addWidget(button(IDC_CURSOR_AMP1, QStringLiteral("Cursor")), 0, 4);
    ampGrid->addWidget(new QLabel(QStringLiteral("#2"), ampBox), 1, 0);
    ampGrid->addWidget(m_editAmp2, 1, 1);
    ampGrid->addWidget(spin(12095, m_editAmp2), 1, 2);
    ampGrid->addWidget(label(12090, QStringLiteral("%")), 1, 3);
    ampGrid->addWidget(button(IDC_CURSOR_AMP2, QStringLiteral("Cursor")), 1, 4);
    ampGrid->addWidget(new QLabel(QStringLiteral("Diff"), ampBox), 2, 0);
    ampGrid->addWidget(m_ampDiff, 2, 1);
    ampGrid->addWidget(label(12091, QStringLiteral("%")), 2, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_checkAmplitude);
    layout->addWidget(m_checkTimebase);
    layout->addWidget(timeBox);
    layout->addWidget(ampBox);
    // The Apply button carries the OK id, so a click on it goes through OnOK().
    auto* apply = button(Cfg::IdOk, QStringLiteral("Apply"));
    auto* close = button(Cfg::IdCancel, QStringLiteral("Close"));
    layout->addWidget(apply);
    layout->addWidget(close);
    // From here on the other methods may touch the controls; until then the pointers to them are
    // not usable.
    m_bWindow = TRUE;
}

BOOL CDlgAscanCursor::Create(UINT templateId, QWidget* parent) {
    (void)templateId;
    // Passing the present flags keeps the dialog a window of its own; setParent() with the parent
    // alone would turn it into a child embedded in the bar.
    if (parent && parent != parentWidget())
        setParent(parent, windowFlags());
    // The deletion is left to OnCancel(), so closing must not delete the dialog a second time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The controls must exist before OnInitDialog() fills them, and they are filled before the
    // window appears.
    buildWindow();
    OnInitDialog();
    show();
    return TRUE;
}

// Takes the on/off states from the bar, so reopening the dialog shows what the A-scan currently
// displays.
BOOL CDlgAscanCursor::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    if (CAscanDlgBar* bar = Bar()) {
        // One cursor speaks for its pair, because OnAmplitude() and OnTimebase() set both types of
        // a pair together.
        m_bAmplitude = bar->m_nCursorType[kAmp1] != 0 ? 1 : 0;
        m_bTimebase = bar->m_nCursorType[kTime1] != 0 ? 1 : 0;
    }
    // The check boxes are still null if this runs before buildWindow(); testing one is enough, as
    // both are created there.
    if (m_checkAmplitude) {
        m_checkAmplitude->setChecked(m_bAmplitude != 0);
        m_checkTimebase->setChecked(m_bTimebase != 0);
    }
    Init();
    UpdateStates();
    CalcDiff();
    return TRUE;
}

// Sets ranges, decimals, units and colours, and ends with Load(), so the values are set under the
// new ranges. Calling it again discards typed values that were not applied.
void CDlgAscanCursor::Init() {
    CAscanDlgBar* bar = Bar();
    if (!m_bWindow || !bar)
        return;
    // A rectified signal has no negative half, so the amplitude runs from 0 to 100 %, otherwise
    // from -100 to 100 %.
    const float minimum = bar->IsRectified() ? 0.0f : -100.0f;
    m_editAmp1->Init(minimum, 100, 1, 10);
    m_editAmp2->Init(minimum, 100, 1, 10);
    m_editTime1->Init(0, 10000, 0.1f, 10);
    m_editTime2->Init(0, 10000, 0.1f, 10);
    // Two decimals, as in the time difference that CalcDiff() shows.
    m_editTime1->SetDP(2);
    m_editTime2->SetDP(2);
    for (QLabel* units : m_units)
        units->setText(bar->GetUnitsText());
    applyColours();
    Load();
}

// Gives the number in an edit the colour of its cursor on the A-scan, by which the user can match
// the two.
void CDlgAscanCursor::applyColours() {
    CAscanDlgBar* bar = Bar();
    if (!bar)
        return;
    auto colour = [](QWidget* w, COLORREF c) {
        // Works on a copy of the widget's palette, so its other colours are kept.
        QPalette palette = w->palette();
        palette.setColor(QPalette::Text, colorRefToQColor(c));
        w->setPalette(palette);
    };
    colour(m_editAmp1, bar->m_crCursor[kAmp1]);
    colour(m_editAmp2, bar->m_crCursor[kAmp2]);
    colour(m_editTime2, bar->m_crCursor[kTime2]);
    // Time base 1 has a fixed teal that does not depend on the bar's colours.
    colour(m_editTime1, RGB(0, 128, 128));
}

// Replaces whatever is in the edits by the bar's values. FALSE means there was no window or no bar
// and nothing was changed.
BOOL CDlgAscanCursor::Load() {
    CAscanDlgBar* bar = Bar();
    if (!m_bWindow || !bar)
        return FALSE;
    m_editAmp1->Set(bar->m_fCursor[kAmp1]);
    m_editAmp2->Set(bar->m_fCursor[kAmp2]);
    m_editTime1->Set(bar->m_fCursor[kTime1]);
    m_editTime2->Set(bar->m_fCursor[kTime2]);
    CalcDiff();
    return TRUE;
}

// All or nothing: the four values are read into a local array first, so a refusal by the last edit
// leaves the bar's cursors as they were.
BOOL CDlgAscanCursor::Save() {
    CAscanDlgBar* bar = Bar();
    if (!m_bWindow || !bar)
        return FALSE;
    float values[4];
    if (!m_editAmp1->Get(&values[kAmp1], 1) || !m_editAmp2->Get(&values[kAmp2], 1) ||
        !m_editTime1->Get(&values[kTime1], 1) || !m_editTime2->Get(&values[kTime2], 1))
        return FALSE;
    for (int i = 0; i < 4; ++i)
        bar->m_fCursor[i] = values[i];
    // Has to follow the copy, because the differences are computed from the bar's values.
    CalcDiff();
    bar->Redraw();
    return TRUE;
}

// Uses the values in the bar and not the text in the edits, so typing changes a difference only
// once it is applied. The sign is dropped: amplitudes of -30 and 50 show "80", times of 12.5 and
// 10.25 show "2.25".
void CDlgAscanCursor::CalcDiff() {
    CAscanDlgBar* bar = Bar();
    if (!m_bWindow || !bar)
        return;
    m_ampDiff->setText(
        QString::asprintf("%1.0f", std::fabs(double(bar->m_fCursor[kAmp1]) - bar->m_fCursor[kAmp2])));
    m_timeDiff->setText(
        QString::asprintf("%1.2f", std::fabs(double(bar->m_fCursor[kTime1]) - bar->m_fCursor[kTime2])));
}

// Follows the two flags, not the check boxes, so the flags must be updated first. The differences
// are greyed together with their edits.
void CDlgAscanCursor::UpdateStates() {
    if (!m_bWindow)
        return;
    const bool amplitude = m_bAmplitude != 0;
    const bool timebase = m_bTimebase != 0;
    m_editAmp1->setEnabled(amplitude);
    m_editAmp2->setEnabled(amplitude);
    m_ampDiff->setEnabled(amplitude);
    m_editTime1->setEnabled(timebase);
    m_editTime2->setEnabled(timebase);
    m_timeDiff->setEnabled(timebase);
}

// Switches both amplitude cursors at once and redraws straight away, without waiting for Apply.
// The positions are kept, so switching on again brings the cursors back where they were.
void CDlgAscanCursor::OnAmplitude() {
    CAscanDlgBar* bar = Bar();
    if (!m_bWindow || !bar)
        return;
    m_bAmplitude = m_checkAmplitude->isChecked() ? 1 : 0;
    bar->m_nCursorType[kAmp1] = bar->m_nCursorType[kAmp2] = m_bAmplitude ? CAscanDlgBar::CursorAmplitude : 0;
    UpdateStates();
    bar->Redraw();
}

// The same for the two time base cursors, at indexes 2 and 3.
void CDlgAscanCursor::OnTimebase() {
    CAscanDlgBar* bar = Bar();
    if (!m_bWindow || !bar)
        return;
    m_bTimebase = m_checkTimebase->isChecked() ? 1 : 0;
    bar->m_nCursorType[kTime1] = bar->m_nCursorType[kTime2] = m_bTimebase ? CAscanDlgBar::CursorTime : 0;
    UpdateStates();
    bar->Redraw();
}

// Hands the placement over to the bar: the index is one of the four cursor constants, and the
// cursor is selected before the mouse is trapped. The edits are not touched here.
void CDlgAscanCursor::SelectForMouse(int index) {
    if (CAscanDlgBar* bar = Bar()) {
        bar->SelectCursor(index);
        bar->TrapCursor();
    }
}

void CDlgAscanCursor::OnCursorAmp1() {
    SelectForMouse(kAmp1);
}
void CDlgAscanCursor::OnCursorAmp2() {
    SelectForMouse(kAmp2);
}
void CDlgAscanCursor::OnCursorTime1() {
    SelectForMouse(kTime1);
}
void CDlgAscanCursor::OnCursorTime2() {
    SelectForMouse(kTime2);
}

// A refused value leaves the bar unchanged; the result of Save() is not passed on.
void CDlgAscanCursor::OnApply() {
    Save();
}

void CDlgAscanCursor::OnOK() {
    // OK applies; the dialog stays open.
    Save();
}

// Detaches before it deletes: a pending placement is ended while the dialog is still registered,
// then the bar's pointer is cleared so that the bar cannot reach a dialog about to go, and the
// redraw follows.
void CDlgAscanCursor::OnCancel() {
    CAscanDlgBar* bar = Bar();
    if (bar) {
        // Ends a mouse placement in the bar, as the Escape key there does.
        if (bar->GetSelectedCursor() >= 0)
            bar->OnRButtonDown(QPoint());
        if (bar->m_pCursorDlg == this)
            bar->m_pCursorDlg = nullptr;
        bar->Redraw();
    }
    hide();
    // Deferred because this runs inside the dialog's own click or close handling; deleting at once
    // would destroy the object while its methods are still on the stack.
    deleteLater();
}

// Handles clicks on the ids it knows and returns TRUE; other codes and ids go to the base class.
BOOL CDlgAscanCursor::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (id) {
        case Cfg::IdOk:
            OnOK();
            return TRUE;
        case Cfg::IdCancel:
            OnCancel();
            return TRUE;
        // This id is sent by OnVScroll() after a spin step.
        case Cfg::IdApplyNow:
            OnApply();
            return TRUE;
        case IDC_AMPLITUDE:
            OnAmplitude();
            return TRUE;
        case IDC_TIMEBASE:
            OnTimebase();
            return TRUE;
        case IDC_CURSOR_AMP1:
            OnCursorAmp1();
            return TRUE;
        case IDC_CURSOR_AMP2:
            OnCursorAmp2();
            return TRUE;
        case IDC_CURSOR_TIME1:
            OnCursorTime1();
            return TRUE;
        case IDC_CURSOR_TIME2:
            OnCursorTime2();
            return TRUE;
        default:
            break;
        }
    }
    return CCfgDialog::OnCommand(id, code, control);
}

void CDlgAscanCursor::OnVScroll(UINT code, int position, QWidget* control) {
    // The base class handles the scroll first; the edits are read after that. Without a control
    // nothing is applied.
    CCfgDialog::OnVScroll(code, position, control);
    // Every spin step is applied at once.
    if (control)
        OnCommand(Cfg::IdApplyNow, Cfg::BnClicked, control);
}

void CDlgAscanCursor::keyPressEvent(QKeyEvent* event) {
    // The main window's A-scan keys keep working while the dialog has the focus.
    if (const UINT command = functionKeyCommand(event->key())) {
        // Runs the command after this key event has returned. With the frame as the timer's
        // context, the call is dropped if the frame is destroyed first.
        if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
            QTimer::singleShot(0, frame, [frame, command] { frame->routeCommand(command); });
        // The key counts as handled even when there is no main frame.
        event->accept();
        return;
    }
    CCfgDialog::keyPressEvent(event);
}

// Refuses Qt's own closing and takes the path of the Close button, so the bar is detached here
// too.
void CDlgAscanCursor::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnCancel();
}
