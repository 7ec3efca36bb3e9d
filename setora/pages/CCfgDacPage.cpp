/*
 * Edits one DAC curve of the context at a time: the curve box picks it, LoadContext copies it into
 * the controls, and SaveContext checks the controls and copies them back. New saves the shown
 * curve before it makes another, and Delete refuses while a channel uses the curve. The sheet's
 * DAC number decides which curve is shown on activation, and a save that passes its checks writes
 * the number back. OnInitDialog has to run before a load, since it chooses the velocity control
 * and fills the units list. The units are held in m_nUnits as a list index, one less than the
 * curve's own number.
 */
#include "CCfgDacPage.h"

#include "CCfgChanPanPage.h"
#include "CCfgDacRules.h"

#include "setora/controls/CComboBase.h"
#include "setora/controls/CComboData.h"
#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/CEditCaps.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgContext.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using namespace DacRules;

namespace {

enum : int {
    IDC_VELOCITY = 12122,
    IDC_VELOCITY_SPIN = 12124,
    IDC_VELOCITY_TYPE = 11415,
    IDC_POINTS = 11440,
    IDC_CURVE = 11172,
    IDC_UNITS = 11414,
    // First of 16 consecutive identifiers, 11192 to 11207, one per row. SetHelpText subtracts this
    // base to find the row, so no other control of the page may take a number in that span.
    IDC_RANGE1 = 11192,
    // Likewise the first of 16, 11028 to 11043.
    IDC_GAIN1 = 11028,
    IDC_NEW = 11439,
    IDC_DELETE = 11669,
};

constexpr UINT IDS_NO_MORE_CURVES = 65135;
constexpr UINT IDS_CURVE_IN_USE = 65136;
constexpr UINT IDS_DELETE_CURVE = 65137;
// The channel page's message for a velocity type box without a selection.
constexpr UINT IDS_SELECT_VELOCITY_TYPE = 11215;

// OnDacDelete fills the %d places through asprintf, the curve number first and then the channel. A
// changed text must keep their count and order.
const StringTableRegistrar g_strings{
    {IDS_NO_MORE_CURVES, "Hardware can not support any more DAC curves!"},
    {IDS_CURVE_IN_USE, "DAC Curve #%d can not be deleted - it is in use by channel %d"},
    {IDS_DELETE_CURVE, "Are you sure you wish to delete DAC Curve #%d ?"},
};

// The page's own help lines. They stay with the page because other pages give some of these
// identifiers to controls of their own.
struct HelpEntry {
    int id;
    const char* text;
};
const HelpEntry kHelp[] = {
    {IDC_CURVE, "Select the DAC curve to display/edit"},
    {IDC_POINTS, "Enter/Edit the number of points in the DAC curve"},
    {IDC_VELOCITY_TYPE, "Select the material velocity for this DAC curve"},
    {IDC_VELOCITY, "Enter the material velocity for this DAC curve"},
    {IDC_UNITS, "Select the timebase units for this DAC curve"},
    {IDC_NEW, "Create a new DAC curve"},
    {IDC_DELETE, "Delete this DAC curve"},
};
const char* const kRangeHelp = "Enter the range in mm for DAC point #%d";
const char* const kGainHelp = "Enter the gain in dB for DAC point #%d";

using Cfg::makeControl;

QPushButton* button(const QString& text, QWidget* parent, int id) {
    auto* b = makeControl<QPushButton>(text, parent, id);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in an edit could press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Only creates and places the controls; the units list and the starting texts come from
// OnInitDialog.
CCfgDacPage::CCfgDacPage(QWidget* parent) : CCfgPropertyPage(IDD_DAC_PAGE, parent) {
    setWindowTitle(QStringLiteral("DAC"));
    build();
}

// ---- Building the template -------------------------------------------------------------------------

void CCfgDacPage::build() {
    auto* top = new QGridLayout;
    m_comboCurve = makeControl<CComboDAC>(this, IDC_CURVE);
    m_editPoints = makeControl<CEditDacPnt>(this, IDC_POINTS);
    m_comboVelocity = new CComboVelocity(this, {QStringLiteral("Comp"), QStringLiteral("Shear")});
    // This box is constructed directly because it takes its list of types, so its identifier has
    // to be set separately.
    Cfg::setControlId(m_comboVelocity, IDC_VELOCITY_TYPE);
    m_editVelocity = makeControl<CEditVelocity>(this, IDC_VELOCITY);
    m_comboUnits = makeControl<QComboBox>(this, IDC_UNITS);
    top->addWidget(new QLabel(QStringLiteral("Curve"), this), 0, 0);
    top->addWidget(m_comboCurve, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Points"), this), 0, 2);
    top->addWidget(Cfg::editWithSpin(this, m_editPoints, 0), 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Velocity"), this), 1, 0);
    // The velocity edit takes the place of the type box; only one of them is ever shown.
    top->addWidget(m_comboVelocity, 1, 1);
    m_rowVelocity = Cfg::editWithSpin(this, m_editVelocity, IDC_VELOCITY_SPIN);
    top->addWidget(m_rowVelocity, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Units"), this), 1, 2);
    top->addWidget(m_comboUnits, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("New"), this, IDC_NEW));
    buttons->addWidget(button(QStringLiteral("Delete"), this, IDC_DELETE));
    buttons->addStretch();
    // OnCommand has no case of its own for Apply and Close; both pass through to the base class.
    buttons->addWidget(button(QStringLiteral("Apply"), this, int(Cfg::IdApplyNow)));
    buttons->addWidget(button(QStringLiteral("Close"), this, int(Cfg::IdClose)));

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(buildPoints());
    v->addLayout(buttons);
    v->addStretch();
}

QWidget* CCfgDacPage::buildPoints() {
    auto* box = new QGroupBox(this);
    auto* g = new QGridLayout(box);
    // Rows 1 to 8 on the left, 9 to 16 on the right, each half under its own column heads.
    for (int half = 0; half < 2; ++half) {
        g->addWidget(new QLabel(QStringLiteral("Range"), box), 0, 3 * half + 1);
        g->addWidget(new QLabel(QStringLiteral("Gain"), box), 0, 3 * half + 2);
    }
    for (int i = 0; i < kMaxPoints; ++i) {
        m_editRange[i] = makeControl<CEditGateStart>(box, IDC_RANGE1 + i);
        m_editGain[i] = makeControl<CEditGain>(box, IDC_GAIN1 + i);
        m_rowLabel[i] = new QLabel(QString::number(i + 1), box);
        // Each half takes three grid columns: label, range and gain. Index 10, the eleventh point,
        // gives row 3 and column 3, so its range sits in column 4 under the second "Range" head.
        const int r = 1 + i % 8, c = 3 * (i / 8);
        g->addWidget(m_rowLabel[i], r, c);
        g->addWidget(Cfg::editWithSpin(box, m_editRange[i], 0), r, c + 1);
        g->addWidget(Cfg::editWithSpin(box, m_editGain[i], 0), r, c + 2);
    }
    return box;
}

// ---- Helpers -----------------------------------------------------------------------------------------

int CCfgDacPage::selectedCurve() const {
    short n = 0;
    return m_comboCurve->Get(&n, 0) ? n : 0;
}

// The refill comes first so that a curve just added or removed is taken into account. findText
// returns -1 for a number not in the list, which clears the selection.
void CCfgDacPage::selectCurve(int n) {
    m_comboCurve->Init();
    m_comboCurve->setCurrentIndex(n > 0 ? m_comboCurve->findText(QString::number(n)) : -1);
}

void CCfgDacPage::enableRow(int row, bool on) {
    for (QWidget* w : {static_cast<QWidget*>(m_editRange[row]), static_cast<QWidget*>(m_editGain[row]),
                       m_rowLabel[row]}) {
        // The edit and its up-down sit in one row widget.
        QWidget* target = w == m_rowLabel[row] ? w : w->parentWidget();
        target->setEnabled(on);
    }
}

bool CCfgDacPage::rowEnabled(int row) const {
    // enableRow switches the parent row widget, and Qt disables a child along with its parent, so
    // the edit alone tells the state of the row.
    return m_editRange[row]->isEnabled();
}

// ---- Initialisation and activation ------------------------------------------------------------------

BOOL CCfgDacPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    // The last channel page of the sheet decides: the single-channel one enters the velocity in m/s.
    m_bVelocityAsNumber = FALSE;
    if (CCfgPropertySheet* sheet = GetSheet()) {
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            if (auto* chan = qobject_cast<CCfgChanPanPage*>(sheet->GetPage(i)))
                m_bVelocityAsNumber = chan->IsSingleChan();
        }
    }
    // Both controls share one grid cell, so their visibility must stay opposite. LoadContext and
    // SaveContext use the same flag to decide which of them to fill or read.
    m_comboVelocity->setVisible(!m_bVelocityAsNumber);
    m_comboVelocity->setEnabled(!m_bVelocityAsNumber);
    m_rowVelocity->setVisible(m_bVelocityAsNumber);
    m_rowVelocity->setEnabled(m_bVelocityAsNumber);

    m_comboUnits->clear();
    m_comboUnits->addItem(QStringLiteral("\u00b5s"));
    m_comboUnits->addItem(QStringLiteral("mm"));
    CUTContext* ctx = GetUTContextPtr();
    // Inches come last so that the list order matches the DACUnit numbers less one, whether or not
    // the entry is present.
    if (ctx && UTOffersInches(int(ctx->GetTechnique())))
        m_comboUnits->addItem(QStringLiteral("\""));
    // New rows start from a number: a blank one would refuse every save.
    for (int i = 0; i < kMaxPoints; ++i) {
        m_editRange[i]->setText(QStringLiteral("0"));
        m_editGain[i]->setText(QStringLiteral("0"));
    }
    SetUnits(DAC_MM);
    return TRUE;
}

BOOL CCfgDacPage::OnSetActive() {
    // Activation can come before initialisation. Running it later would put zeros over the rows of
    // a loaded curve.
    if (!initialised())
        OnInitDialog();
    CCfgPropertySheet* sheet = GetSheet();
    // The curve is selected before the base class handles the activation, so anything that reads
    // the page from there on finds the sheet's curve. Without a sheet nothing is selected.
    selectCurve(sheet ? sheet->GetDac() : 0);
    return CCfgPropertyPage::OnSetActive();
}

BOOL CCfgDacPage::OnApply() {
    // Enter in the curve box chooses a curve; it saves nothing.
    if (m_comboCurve->hasFocus())
        return TRUE;
    return CCfgPropertyPage::OnApply();
}

// Changes only the decimals and the unit text of the range edits. The units box and m_nUnits are
// left alone, so callers keep them in step.
void CCfgDacPage::SetUnits(int dacUnit) {
    const RangeUnits u = rangeUnits(dacUnit);
    const QByteArray text = u.text.toUtf8();
    for (CEditGateStart* e : m_editRange) {
        e->SetDP(u.decimals);
        e->SetUnits(text.constData());
    }
}

// ---- Loading and saving -----------------------------------------------------------------------------

BOOL CCfgDacPage::LoadContext() {
    CUTContext* ctx = GetUTContextPtr();
    CUTDACCurve* curve = ctx ? ctx->GetDACCurve(selectedCurve()) : nullptr;
    // Having no curve is a normal state, not a failure: the count shows 0 and all rows are
    // switched off, while the velocity and units controls keep what they last showed.
    if (!curve) {
        // 0 lies outside the edit's limits, so it is shown as it is.
        m_editPoints->setText(QStringLiteral("0"));
        for (int i = 0; i < kMaxPoints; ++i)
            enableRow(i, false);
        return TRUE;
    }
    const int n = curve->GetNumDACPoints();
    m_editPoints->Set(short(n), nullptr);
    if (m_bVelocityAsNumber) {
        m_editVelocity->Set(curve->GetVelocity());
    } else if (!m_comboVelocity->Set(ctx->GetSystemInfo()->GetVelocityType(curve->GetVelocity()))) {
        // A velocity of no listed type shows no type.
        m_comboVelocity->setCurrentIndex(-1);
    }
    // DACUnit 2 (mm) becomes index 1. An inch curve gives index 2, and where the list offers only
    // two units the box shows no selection instead of a wrong one.
    m_nUnits = curve->GetDACUnits() - 1;
    m_comboUnits->setCurrentIndex(m_nUnits < m_comboUnits->count() ? m_nUnits : -1);
    SetUnits(curve->GetDACUnits());
    // Goes through all 16 rows, not just the first n: the rows past the count must be switched
    // off, and a row without a point keeps its old text.
    for (int i = 0; i < kMaxPoints; ++i) {
        if (const CUTDACPoint* p = curve->GetDACPoint(i)) {
            m_editGain[i]->Set(p->GetGain());
            m_editRange[i]->Set(p->GetPosn());
        }
        enableRow(i, i < n);
    }
    return TRUE;
}

BOOL CCfgDacPage::SaveContext() {
    CUTContext* ctx = GetUTContextPtr();
    const int id = selectedCurve();
    CUTDACCurve* curve = ctx ? ctx->GetDACCurve(id) : nullptr;
    // Nothing to save counts as success; OnDacNew depends on this to create a curve while none is
    // selected.
    if (!curve)
        return TRUE;
    short n = 0;
    if (!m_editPoints->Get(&n, 1))
        return FALSE;

    float velocity = 0;
    if (m_bVelocityAsNumber) {
        if (!m_editVelocity->Get(&velocity, 1))
            return FALSE;
        // The single-channel set-up keeps its channel's velocity with the curve's.
        if (UTFn7* first = ctx->GetChannel(1))
            first->SetVelocity(velocity);
    } else {
        int type = -1;
        // A curve whose velocity matches no listed type is loaded with an empty box, so it cannot
        // be saved until a type is chosen.
        if (!m_comboVelocity->Get(&type, 1)) {
            m_comboVelocity->setFocus();
            messageBox(IDS_SELECT_VELOCITY_TYPE, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        velocity = ctx->GetSystemInfo()->GetVelocity(type);
    }
    // Written at once: a save refused further on keeps them.
    curve->SetVelocity(velocity);
    curve->SetDACUnits(m_nUnits + 1);

    std::vector<CUTDACPoint> points(static_cast<size_t>(n));
    bool valid = true;
    // Runs to the last row even after a bad entry, so that the enabled rows match the new count
    // when the save is refused. Only the reading of values stops at the first failure.
    for (int i = 0; i < kMaxPoints; ++i) {
        // Must be asked before enableRow below changes the row's state, which is part of the
        // question. Rows run from the top down, so a copied text can be handed on to the next row.
        // The answer has to be false for row 0, which has no row above it.
        if (copiesRowAbove(i, n, rowEnabled(i))) {
            m_editRange[i]->setText(m_editRange[i - 1]->text());
            m_editGain[i]->setText(m_editGain[i - 1]->text());
        }
        if (valid && i < n) {
            float gain = 0, range = 0;
            valid = m_editGain[i]->Get(&gain, 1) && m_editRange[i]->Get(&range, 1);
            points[size_t(i)] = CUTDACPoint(range, gain);
        }
        enableRow(i, i < n);
    }
    if (!valid)
        return FALSE;
    // The order check needs the complete list, so it waits until every row has been read. A
    // refusal here leaves the curve's stored points as they were.
    const int falling = firstFallingPoint(points);
    if (falling > 0) {
        messageBox(fallingMessage(points, falling), MB_OK);
        return FALSE;
    }
    curve->SetDACPoints(n, points.data());
    // The sheet remembers the saved curve, and OnSetActive selects it when the page is shown
    // again.
    if (CCfgPropertySheet* sheet = GetSheet())
        sheet->SetDac(id);
    return CCfgPropertyPage::SaveContext();
}

// ---- Commands -----------------------------------------------------------------------------------------

BOOL CCfgDacPage::OnCommand(UINT id, UINT code, QWidget* control) {
    // The channel page's DAC New sends New here without a control.
    if (code == Cfg::BnClicked) {
        if (id == IDC_NEW) {
            OnDacNew();
            return TRUE;
        }
        // Unlike New, Delete is taken only when it comes with a control, so a command sent without
        // one goes to the base class.
        if (id == IDC_DELETE && control) {
            OnDacDelete();
            return TRUE;
        }
    }
    if (code == Cfg::CbnSelChange && id == IDC_CURVE) {
        // Choosing a curve shows it; nothing is applied, as the box has the focus.
        OnSelchangeDacCurve();
        return TRUE;
    }
    // There is no return here: once the range edits have the new units, the change also goes on to
    // the base class.
    if (code == Cfg::CbnSelChange && id == IDC_UNITS)
        OnSelchangeDacUnits();
    return CCfgPropertyPage::OnCommand(id, code, control);
}

// Loads over the controls without saving, so entries for the previous curve that were not applied
// are replaced.
void CCfgDacPage::OnSelchangeDacCurve() {
    LoadContext();
}

// List index 0 stands for DACUnit 1. Only the page changes here; the curve receives the units in
// SaveContext.
void CCfgDacPage::OnSelchangeDacUnits() {
    m_nUnits = m_comboUnits->currentIndex();
    SetUnits(m_nUnits + 1);
}

void CCfgDacPage::OnDacNew() {
    // The load at the end overwrites the controls, so the shown curve is saved first. If that save
    // is refused, no new curve is made and the entries stay for correction.
    if (!SaveContext())
        return;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return;
    const int id = ctx->GetFreeDACID();
    const CUTCaps* caps = Cfg::capsOfContext(ctx);
    // Without capabilities the number of curves is passed as 0. The check comes before anything is
    // stored, so a refusal leaves the context without a new curve.
    if (!canUseCurveNumber(id, caps ? caps->GetNumDACs() : 0)) {
        messageBox(IDS_NO_MORE_CURVES, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CUTDACCurve curve(id);
    curve.SetDACUnits(newCurveUnits(ctx->GetPEGateUnits()));
    curve.SetVelocity(ctx->GetSystemInfo()->GetCompVel());
    if (!ctx->SetDACCurveInfo(curve))
        return;
    // The points are set on the curve that the context returns for this number, not on the local
    // one, so this has to follow SetDACCurveInfo. Four default points give the new curve four rows
    // to edit.
    const CUTDACPoint defaults[4];
    ctx->GetDACCurve(id)->SetDACPoints(4, defaults);
    SetUnits(curve.GetDACUnits());
    // The order matters: the box can list the curve only once the context has it, and LoadContext
    // reads the number from the box. The sheet's number does not change until the curve is saved.
    selectCurve(id);
    LoadContext();
}

void CCfgDacPage::OnDacDelete() {
    CUTContext* ctx = GetUTContextPtr();
    const int c = selectedCurve();
    if (!ctx || c == 0)
        return;
    // lastUser gives a channel number, or 0 when no channel uses the curve. It is asked before the
    // question, so the user is not made to confirm a deletion that would then be refused.
    if (const int user = lastUser(*ctx, c)) {
        messageBox(QString::asprintf(loadString(IDS_CURVE_IN_USE).toUtf8().constData(), c, user),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString question = QString::asprintf(loadString(IDS_DELETE_CURVE).toUtf8().constData(), c);
    if (messageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ctx->RemoveDACCurve(c);
    // Looks for the removed number in the refilled box. When it is not listed nothing is selected,
    // and LoadContext then shows the page without a curve.
    selectCurve(c);
    LoadContext();
}

// ---- Help ---------------------------------------------------------------------------------------------

BOOL CCfgDacPage::SetHelpText(UINT id) {
    const int i = int(id);
    // The rows are worked out from the identifier instead of being listed in kHelp: 11194 is 2
    // past the base and reads as point #3.
    if (i >= IDC_RANGE1 && i < IDC_RANGE1 + kMaxPoints) {
        Cfg::showStatus(QString::asprintf(kRangeHelp, i - IDC_RANGE1 + 1));
        return TRUE;
    }
    if (i >= IDC_GAIN1 && i < IDC_GAIN1 + kMaxPoints) {
        Cfg::showStatus(QString::asprintf(kGainHelp, i - IDC_GAIN1 + 1));
        return TRUE;
    }
    // The page's own lines are tried before the shared help texts, so an identifier that other
    // pages also use gets the wording meant for this page.
    for (const HelpEntry& e : kHelp) {
        if (e.id == i) {
            Cfg::showStatus(QString::fromUtf8(e.text));
            return TRUE;
        }
    }
    if (id == 0)
        return FALSE;
    // Last resort, the shared texts. FALSE tells the caller that nothing was shown, as it does for
    // identifier 0 above.
    const std::optional<QString> text = Cfg::loadHelpString(id);
    if (!text)
        return FALSE;
    Cfg::showStatus(Cfg::statusPart(*text));
    return TRUE;
}
