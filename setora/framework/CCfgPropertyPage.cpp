/*
 * Links a settings page's controls to the inspection context and, through the function hooks, to
 * the document and the hardware. A page finds its sheet by walking up its parents, and answers
 * with fixed defaults when there is none. The sheet calls OnSetActive, which prepares the page
 * once and then loads it, and later OnKillActive or OnApply, which save it. Clicks, selections and
 * edit focus are funnelled into OnCommand, which may apply at once. In a modal sheet the base save
 * does nothing; in a modeless one it configures the hardware.
 */
#include "CCfgPropertyPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "CCfgPropertySheet.h"
#include "setora/controls/SpinButton.h"

CCfgPropertyPage::CCfgPropertyPage(UINT templateId, QWidget* parent)
    : QWidget(parent), m_templateId(templateId) {}

CCfgPropertyPage::Hooks& CCfgPropertyPage::hooks() {
    static Hooks h;
    return h;
}

// The direct parent is the sheet's stacked widget, so the search has to climb further. Outside a
// sheet the result is null, and the getters below fall back to channel 1 and FALSE.
CCfgPropertySheet* CCfgPropertyPage::GetSheet() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<CCfgPropertySheet*>(w))
            return sheet;
    }
    return nullptr;
}

CCfgDoc* CCfgPropertyPage::GetDocPtr() const {
    return hooks().document ? hooks().document(*this) : nullptr;
}

CUTContext* CCfgPropertyPage::GetUTContextPtr() const {
    CCfgDoc* doc = GetDocPtr();
    return doc && hooks().context ? hooks().context(doc) : nullptr;
}

CUTCaps* CCfgPropertyPage::GetUTCaps() const {
    CCfgDoc* doc = GetDocPtr();
    return doc && hooks().caps ? hooks().caps(doc) : nullptr;
}

int CCfgPropertyPage::GetChannel() const {
    return GetSheet() ? GetSheet()->GetChannel() : 1;
}

int CCfgPropertyPage::SetChannel(int channel) {
    return GetSheet() ? GetSheet()->SetChannel(channel) : channel;
}

BOOL CCfgPropertyPage::GetAutoApply() const {
    return GetSheet() ? GetSheet()->GetAutoApply() : FALSE;
}

BOOL CCfgPropertyPage::GetHelpLine() const {
    return GetSheet() ? GetSheet()->GetHelpLine() : FALSE;
}

void CCfgPropertyPage::SetTitle(const char* text) {
    if (CCfgPropertySheet* sheet = GetSheet())
        sheet->SetTitle(text, 0);
}

// A modeless save fails when there is no document or no configureHw hook. That FALSE travels
// through OnKillActive and keeps the sheet on this page.
BOOL CCfgPropertyPage::SaveContext() {
    CCfgPropertySheet* sheet = GetSheet();
    if (!sheet || !sheet->GetModeless())
        return TRUE;
    CCfgDoc* doc = GetDocPtr();
    if (!doc || !hooks().configureHw)
        return FALSE;
    return hooks().configureHw(doc);
}

BOOL CCfgPropertyPage::SetHelpText(UINT) {
    return FALSE;
}

// Must run once per page, since a second call to hookControls would connect each control twice;
// OnSetActive checks m_initialised for this. Only controls that exist by now are connected.
BOOL CCfgPropertyPage::OnInitDialog() {
    m_initialised = true;
    hookControls();
    CCfgPropertySheet* sheet = GetSheet();
    if (sheet && sheet->isRunningModal()) {
        if (QPushButton* apply = sheet->applyButton())
            apply->setText(QStringLiteral("Okay"));
    }
    return TRUE;
}

BOOL CCfgPropertyPage::OnSetActive() {
    if (!m_initialised)
        OnInitDialog();
    if (!LoadContext())
        return FALSE;
    SetTitle(nullptr);
    return TRUE;
}

BOOL CCfgPropertyPage::OnKillActive() {
    return SaveContext();
}

// In a modal sheet the Apply button reads "Okay", so a successful save started from it also ends
// the dialog with IdOk. A failed save leaves the dialog open.
BOOL CCfgPropertyPage::OnApply() {
    BOOL ok = SaveContext();
    CCfgPropertySheet* sheet = GetSheet();
    if (ok && sheet && !sheet->GetModeless() && sheet->applyHasFocus())
        sheet->EndDialog(Cfg::IdOk);
    return ok;
}

void CCfgPropertyPage::OnCancel() {
    CCfgPropertySheet* sheet = GetSheet();
    if (sheet && !sheet->GetModeless())
        sheet->EndDialog(Cfg::IdCancel);
}

BOOL CCfgPropertyPage::OnCommand(UINT id, UINT code, QWidget* control) {
    CCfgPropertySheet* sheet = GetSheet();
    // Automatic apply needs a control. The sheet's Enter key passes null, so it skips this block
    // and applies once, through IdApplyNow below.
    if (control && sheet && sheet->GetModeless() && sheet->autoApplyFlag()) {
        int style = Cfg::buttonStyle(control);
        if (qobject_cast<QComboBox*>(control) && code == Cfg::CbnSelChange)
            OnApply();
        else if (code == Cfg::BnClicked &&
                 (style == 2 || style == 3 || style == 4 || style == 5 || style == 6 || style == 9))
            OnApply();
    }
    if (code == Cfg::EnSetFocus) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    if (id == Cfg::IdApplyNow && code == 0) {
        OnApply();
        return TRUE;
    }
    if (id == Cfg::IdClose && code == 0) {
        OnButtonClose();
        return TRUE;
    }
    return FALSE;
}

void CCfgPropertyPage::OnVScroll(UINT code, int position, QWidget* control) {
    auto* spin = qobject_cast<SpinButton*>(control);
    if (!spin || code != Cfg::SbThumbPosition)
        return;
    // When the buddy does not take the step, nothing is applied.
    if (!spin->forwardToBuddy(position))
        return;
    if (GetAutoApply())
        OnApply();
}

void CCfgPropertyPage::OnButtonClose() {
    CCfgPropertySheet* sheet = GetSheet();
    if (!sheet)
        return;
    if (sheet->GetModeless()) {
        // The frame around the settings view: its MDI child window, not the main window around that.
        QWidget* frame = nullptr;
        for (QWidget* w = sheet->parentWidget(); w && !frame; w = w->parentWidget()) {
            if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow())
                frame = w;
        }
        if (frame)
            frame->close();
    } else {
        sheet->EndDialog(Cfg::IdClose);
    }
}

void CCfgPropertyPage::hookControls() {
    // activated comes only from a user's choice, so a LoadContext that sets the combo's index does
    // not trigger an apply.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        connect(combo, &QComboBox::activated, this,
                [this, combo] { OnCommand(UINT(Cfg::controlId(combo)), Cfg::CbnSelChange, combo); });
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        // The buttons inside a SpinButton are left out; spin steps arrive through OnVScroll
        // instead.
        if (qobject_cast<SpinButton*>(button->parentWidget()))
            continue;
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            // Moves the focus before the command runs, so an edit that was being typed in has
            // already lost it.
            button->setFocus(Qt::MouseFocusReason);
            OnCommand(UINT(Cfg::controlId(button)), Cfg::BnClicked, button);
        });
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);
}

bool CCfgPropertyPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            OnCommand(UINT(Cfg::controlId(edit)), Cfg::EnSetFocus, edit);
    }
    return QWidget::eventFilter(watched, event);
}
