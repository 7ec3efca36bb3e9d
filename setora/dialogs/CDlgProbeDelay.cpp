/*
 * Works out a probe's shoe delay from the range shown at the cursor and the true range the
 * operator enters. OnInitDialog shows the cursor range in the channel's units, and OnOK passes
 * both ranges to ShoeDelayFor and stores the result in the receiving probe. ShoeDelayFor is static
 * and changes nothing itself, so it can be called without the dialog.
 */
#include "CDlgProbeDelay.h"

#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/SpinButton.h"

#include "outside/corvat/CUTContext.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

const StringTableRegistrar g_probeDelayStrings{
    {CDlgProbeDelay::IDC_CORRECT_RANGE, "Enter the correct range for the position specified by the cursor"},
};

} // namespace

// The context is only borrowed and may be null; it must outlive the dialog, since OnOK uses it
// again.
CDlgProbeDelay::CDlgProbeDelay(CUTContext* context, int channel, float cursor, QWidget* parent)
    : CCfgDialog(IDD, parent), m_pContext(context), m_nChannel(channel), m_fCursor(cursor) {
    setWindowTitle(QStringLiteral("Calibrate Probe Delay"));
    m_cursorRange = new QLabel(this);
    Cfg::setControlId(m_cursorRange, IDC_CURSOR_RANGE);
    m_editCorrect = new CEditGateStart(this);
    Cfg::setControlId(m_editCorrect, IDC_CORRECT_RANGE);
    m_spin = new SpinButton(this);
    Cfg::setControlId(m_spin, IDC_CORRECT_SPIN);
    m_spin->setBuddy(m_editCorrect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Ok), Cfg::IdOk);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Cancel), Cfg::IdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgProbeDelay::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgProbeDelay::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Cursor Range"), this), 0, 0);
    grid->addWidget(m_cursorRange, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Correct Range"), this), 1, 0);
    grid->addWidget(m_editCorrect, 1, 1);
    grid->addWidget(m_spin, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

BOOL CDlgProbeDelay::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    const UTFn7* channel = m_pContext ? m_pContext->GetChannel(m_nChannel) : nullptr;
    const QString units = CUTGate::UnitsText(channel ? channel->GetUnits() : 0);
    // Trimmed because the format supplies its own space, while the edit field gets the text
    // untrimmed.
    m_cursorRange->setText(
        QString::asprintf("%1.2f %s", double(m_fCursor), units.trimmed().toUtf8().constData()));
    m_editCorrect->SetUnits(units.toUtf8().constData());
    m_editCorrect->SetDP(2);
    return TRUE;
}

float CDlgProbeDelay::ShoeDelayFor(CUTContext* context, int channel, float cursor, float correctRange) {
    UTFn7* ch = context ? context->GetChannel(channel) : nullptr;
    if (!ch)
        return 0.0f;
    // Stands in when the channel has no gate -3, so conversions still use this channel's settings.
    // It must live as long as the gate pointer below.
    CUTGate unbound(-3);
    unbound.Bind(ch);
    const CUTGate* gate = ch->GetGate(-3) ? ch->GetGate(-3) : &unbound;
    const float c1 = gate->UnitToClk(cursor, TRUE);
    // Going to clocks with TRUE and back with FALSE leaves the difference between the two
    // conversions in the range. Clocks are cut to whole numbers here and below.
    const float undelayed = gate->ClkToUnit(std::trunc(c1), FALSE);
    // An undelayed range of 12.5 and a correct range of 10 give 2.5; a correct range of 14 gives
    // 0, never a negative delay.
    const float delay = std::max(undelayed - correctRange, 0.0f);
    const float c2 = gate->UnitToClk(delay, FALSE);
    // The delay is still in gate units up to here; the last argument asks for the result in
    // GATE_US.
    return gate->ClkToUnit(std::trunc(c2), FALSE, GATE_US);
}

void CDlgProbeDelay::OnOK() {
    float correct = 0.0f;
    // A rejected entry leaves the dialog open with nothing changed.
    if (!m_editCorrect->Get(&correct, 1))
        return;
    UTFn7* channel = m_pContext ? m_pContext->GetChannel(m_nChannel) : nullptr;
    if (channel) {
        const float shoe = ShoeDelayFor(m_pContext, m_nChannel, m_fCursor, correct);
        // The new delay replaces the old one. Without a channel or receiving probe nothing is
        // stored, yet the dialog still ends with IDOK.
        if (CUTProbe* rx = channel->GetRxProbeInfo())
            rx->SetShoeDelay(shoe);
    }
    done(IDOK);
}
