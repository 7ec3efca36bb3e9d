/*
 * Asks what to do with an ended scan and returns the chosen button's id. DoModal prepares the
 * dialog first and shows it only if neither an active capture nor an unattended run has already
 * settled the answer. Buttons go through OnButton, which records the truncate choice, while Enter
 * and Escape end directly as Analysis. The caller can read m_bTruncate afterwards.
 */
#include "CDlgEndOfScan.h"

#include "platform/StringTable.h"
#include "setora/controls/CfgWindow.h"
#include "setora/devices/K9ZTComs.h"
#include "setora/framework/CCfgApp.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const StringTableRegistrar g_strings{
    {CDlgEndOfScan::IDC_SAVE, "Click to save the data and then display for analysis"},
    {CDlgEndOfScan::IDC_ANALYSIS, "Click to analysis the data without saving"},
    {CDlgEndOfScan::IDC_CLOSE, "Click to close the scan without saving"},
    {CDlgEndOfScan::IDC_TRUNCATE, "Check to truncate the scan to last collected data"},
};

// Only the exact value "1" counts; an unset variable or other text leaves the dialog interactive.
bool unattended() {
    return qEnvironmentVariable("VAXO_NONINTERACTIVE") == QLatin1String("1");
}

} // namespace

CDlgEndOfScan::CDlgEndOfScan(BOOL finished, QWidget* parent)
    : CCfgDialog(IDD, parent), m_bFinished(finished) {
    auto makeButton = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        Cfg::setControlId(b, id);
        // Enter ends the dialog as Analysis does, whichever button has the focus.
        b->setAutoDefault(false);
        // The id is captured by value because the handler outlives this lambda's call.
        connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        return b;
    };
    m_save = makeButton(IDC_SAVE, QStringLiteral("&Save"));
    m_analysis = makeButton(IDC_ANALYSIS, QStringLiteral("&Analysis"));
    m_close = makeButton(IDC_CLOSE, QStringLiteral("Close"));
    m_truncate = new QCheckBox(QStringLiteral("&Truncate scan data"), this);
    Cfg::setControlId(m_truncate, IDC_TRUNCATE);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_analysis);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_truncate);
}

bool CDlgEndOfScan::capturing() {
    CCfgApp* app = CCfgApp::GetApp();
    K9ZTComs* link = app ? app->GetK9ZT() : nullptr;
    return link && link->IsConnected() && link->IsCapturing();
}

int CDlgEndOfScan::DoModal() {
    // Cleared on each run, so an answer from an earlier call cannot end this one.
    m_nEndAtOnce = 0;
    OnInitDialog();
    // Checked before the unattended case, so a capturing link yields IDC_SAVE even when both
    // apply.
    if (m_nEndAtOnce)
        return m_nEndAtOnce;
    if (unattended()) {
        fprintf(stderr, "[dialog] %s -> %d\n", qPrintable(windowTitle()), IDC_ANALYSIS);
        fflush(stderr);
        return IDC_ANALYSIS;
    }
    return exec();
}

BOOL CDlgEndOfScan::OnInitDialog() {
    // Truncation is offered only for an aborted scan.
    m_truncate->setEnabled(!m_bFinished);
    setWindowTitle(m_bFinished ? QStringLiteral("Scan Finished!") : QStringLiteral("Scan Aborted!"));
    (m_bFinished ? m_save : m_close)->setFocus();
    CCfgApp* app = CCfgApp::GetApp();
    if (app && app->IsTubeGrid())
        m_save->setText(QStringLiteral("&Send"));
    // Returns before the base initialisation, since the dialog will not be shown; DoModal acts on
    // m_nEndAtOnce and not on the return value.
    if (capturing()) {
        m_nEndAtOnce = IDC_SAVE;
        return TRUE;
    }
    CCfgDialog::OnInitDialog();
    return FALSE;
}

void CDlgEndOfScan::OnButton(int id) {
    // Read before done, so the choice is in place when exec returns to the caller.
    m_bTruncate = m_truncate->isChecked() ? TRUE : FALSE;
    done(id);
}

void CDlgEndOfScan::OnOK() {
    done(IDC_ANALYSIS);
}

void CDlgEndOfScan::OnCancel() {
    done(IDC_ANALYSIS);
}

void CDlgEndOfScan::keyPressEvent(QKeyEvent* e) {
    // The keypad flag is masked out so that the keypad's Enter counts as plain. Enter with Ctrl,
    // Shift or Alt goes to the base class.
    const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        OnOK();
        return;
    }
    CCfgDialog::keyPressEvent(e);
}

// Covers the three push buttons; another id, including the check box's, gives null.
QPushButton* CDlgEndOfScan::button(int id) const {
    for (QPushButton* b : {m_save, m_analysis, m_close}) {
        if (Cfg::controlId(b) == id)
            return b;
    }
    return nullptr;
}
