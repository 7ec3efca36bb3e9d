/*
 * Wires focus, tooltip, combo and button events of a dialog's child controls to overridable
 * handlers and shows help for the control in use. Set-up runs once, from DoModal or else the first
 * show event, and reaches just the controls that exist then, so a derived OnInitDialog creates its
 * controls before calling this one. From there the event filter and the signal connections feed
 * OnCommand and OnToolTips, while the application's focusChanged signal feeds SetHelpText.
 */
#include "CCfgDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolTip>

#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"

CCfgDialog::CCfgDialog(QWidget* parent) : QDialog(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // isAncestorOf limits this to controls inside this dialog; focus moving to another window
        // leaves the status text alone.
        if (m_helpLine && now && isAncestorOf(now))
            SetHelpText(now);
    });
}

CCfgDialog::CCfgDialog(UINT templateId, QWidget* parent) : CCfgDialog(parent) {
    m_templateId = templateId;
}

CCfgDialog::CCfgDialog(const char* templateName, QWidget* parent) : CCfgDialog(parent) {
    setObjectName(QString::fromUtf8(templateName ? templateName : ""));
}

CCfgDialog::~CCfgDialog() {
    // ~QWidget deletes the controls, moving the focus; the handler must not see the dialog half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

std::function<CUTCaps*()>& CCfgDialog::activeCapsHook() {
    static std::function<CUTCaps*()> hook;
    return hook;
}

void CCfgDialog::SetHelpText(QWidget* control) {
    if (!isVisible())
        return;
    if (!control)
        control = QApplication::focusWidget();
    if (!control)
        return;
    int id = Cfg::controlId(control);
    // m_lastHelp starts at -1, so even a control with id 0 gets its line shown the first time.
    if (id == m_lastHelp)
        return;
    m_lastHelp = id;
    Cfg::showStatus(Cfg::helpLineText(UINT(id)));
}

CUTCaps* CCfgDialog::GetUTCaps() const {
    return activeCapsHook() ? activeCapsHook()() : nullptr;
}

BOOL CCfgDialog::OnToolTips(QWidget* control, QString* text) {
    int id = Cfg::controlId(control);
    if (id == 0)
        return FALSE;
    std::optional<QString> entry = Cfg::loadHelpString(UINT(id));
    if (!entry)
        return FALSE;
    if (text)
        *text = Cfg::tooltipPart(*entry);
    Cfg::showStatus(Cfg::statusPart(*entry));
    return TRUE;
}

QWidget* CCfgDialog::GetDlgItem(UINT id) const {
    // The search covers nested children too, and with duplicate ids the first one found wins.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (Cfg::controlId(w) == int(id))
            return w;
    }
    return nullptr;
}

int CCfgDialog::DoModal() {
    if (!m_initialised)
        OnInitDialog();
    return exec();
}

BOOL CCfgDialog::OnInitDialog() {
    // An override that doesn't call this base leaves the flag false, and showEvent would then run
    // OnInitDialog a second time.
    m_initialised = true;
    hookControls();
    if (m_helpLine)
        SetHelpText(nullptr);
    return TRUE;
}

void CCfgDialog::showEvent(QShowEvent* event) {
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
    // Under DoModal the call in OnInitDialog comes before the dialog is visible and returns at
    // once; this one sets the first help line.
    if (m_helpLine)
        SetHelpText(nullptr);
}

BOOL CCfgDialog::OnCommand(UINT, UINT code, QWidget* control) {
    if (code == Cfg::EnSetFocus) {
        // The selection waits for the event loop because a mouse press that gives the focus goes
        // on to place the caret and would clear it. With edit as the timer's context, nothing runs
        // if the edit is deleted first.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return FALSE;
}

void CCfgDialog::OnVScroll(UINT code, int position, QWidget* control) {
    auto* spin = qobject_cast<SpinButton*>(control);
    if (!spin || code != Cfg::SbThumbPosition || spin->buddyInt())
        return;
    spin->forwardToBuddy(position);
}

void CCfgDialog::hookControls() {
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        connect(combo, &QComboBox::activated, this,
                [this, combo] { OnCommand(UINT(Cfg::controlId(combo)), Cfg::CbnSelChange, combo); });
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        // The inner buttons of a SpinButton are not controls of their own, so their clicks must
        // not arrive as BnClicked.
        if (qobject_cast<SpinButton*>(button->parentWidget()))
            continue;
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { OnCommand(UINT(Cfg::controlId(button)), Cfg::BnClicked, button); });
    }
}

bool CCfgDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(w))
        OnCommand(UINT(Cfg::controlId(w)), Cfg::EnSetFocus, w);
    if (w && event->type() == QEvent::ToolTip) {
        QString text;
        if (OnToolTips(w, &text))
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, w);
        // The event is consumed even when there is no text, which keeps Qt from showing a tooltip
        // of its own.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
