/*
 * Builds a form for the system-wide settings and moves their values between its fields and the
 * context. LoadContext fills the fields; SaveContext reads them all back before it writes
 * anything, so a refused field leaves the context as it was. Channels and DAC curves hold
 * velocities of their own, so a save also carries them from the old system velocities to the new
 * ones. The bit depth takes part only while its combo box is enabled, which OnInitDialog settles.
 */
#include "CCfgSystemPage.h"

#include "CCfgSystemRules.h"

#include "setora/controls/CComboBase.h"
#include "setora/controls/CEditCaps.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgControlBuilder.h"

#include "outside/corvat/CUTContext.h"
#include "platform/StringTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same ids tie a control to its prompt in the string table below, so a changed id has to serve
// both.
enum : int {
    IDC_DIG_BITS = 12238,
    IDC_DISCRIM = 11648,
    IDC_PRF = 11441,
    IDC_VOLTAGE = 11442,
    IDC_SHEAR = 11218,
    IDC_COUPLANT = 11220,
    IDC_COMP = 11501,
};

const StringTableRegistrar g_strings{
    {IDC_DISCRIM, "Enter the peak width discriminator in mm"},
    {IDC_PRF, "Enter the Pulse Repetition Frequency (PRF) in Hz"},
    {IDC_VOLTAGE, "Enter the HT Voltage for all channels in Volts"},
    {IDC_SHEAR, "Enter the Shear wave velocity in m/s"},
    {IDC_COUPLANT, "Enter couplant/shoe material velocity in m/s"},
    {IDC_COMP, "Enter the Compression wave velocity in m/s"},
};

using Cfg::makeControl;

// A titled group of labelled rows.
QGroupBox* group(QWidget* parent, const QString& title, const QList<QPair<QString, QWidget*>>& rows) {
    // The fields arrive as children of the page and are handed to the box here, which from then on
    // owns them as their Qt parent.
    auto* box = new QGroupBox(title, parent);
    auto* g = new QGridLayout(box);
    int r = 0;
    for (const auto& [text, field] : rows) {
        g->addWidget(new QLabel(text, box), r, 0);
        field->setParent(box);
        g->addWidget(field, r++, 1);
    }
    // Spare height goes below the rows.
    g->setRowStretch(r, 1);
    return box;
}

} // namespace

CCfgSystemPage::CCfgSystemPage(QWidget* parent) : CCfgPropertyPage(IDD_SYSTEM_PAGE, parent) {
    setWindowTitle(QStringLiteral("System"));
    build();
}

void CCfgSystemPage::build() {
    m_comboDigBits = makeControl<CComboDigBits>(this, IDC_DIG_BITS);
    m_editDiscrim = makeControl<CEditDiscrim>(this, IDC_DISCRIM);
    m_editPrf = makeControl<CEditPRF>(this, IDC_PRF);
    m_editVoltage = makeControl<CEditVoltage>(this, IDC_VOLTAGE);
    m_editShear = makeControl<CEditVelocity>(this, IDC_SHEAR);
    m_editCouplant = makeControl<CEditVelocity>(this, IDC_COUPLANT);
    m_editComp = makeControl<CEditVelocity>(this, IDC_COMP);
    // The lambda puts an edit and its spin control into one widget, which group then places as a
    // single field.
    const auto spin = [this](CEditBase* edit) { return Cfg::editWithSpin(this, edit, 0); };

    auto* grid = new QGridLayout(this);
    grid->addWidget(group(this, QStringLiteral("Digitiser"), {{QStringLiteral("Bits"), m_comboDigBits}}), 0, 0);
    grid->addWidget(group(this, QStringLiteral("Peak Detection"),
                          {{QStringLiteral("Discriminator"), spin(m_editDiscrim)}}),
                    1, 0);
    grid->addWidget(group(this, QStringLiteral("Global"),
                          {{QStringLiteral("PRF"), spin(m_editPrf)},
                           {QStringLiteral("HT Voltage"), spin(m_editVoltage)}}),
                    0, 1);
    grid->addWidget(group(this, QStringLiteral("Material Velocity"),
                          {{QStringLiteral("Shear"), spin(m_editShear)},
                           {QStringLiteral("Couplant"), spin(m_editCouplant)},
                           {QStringLiteral("Compression"), spin(m_editComp)}}),
                    1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [text, id] : {std::pair{QStringLiteral("Apply"), int(Cfg::IdApplyNow)},
                                   std::pair{QStringLiteral("Close"), int(Cfg::IdClose)}}) {
        auto* b = makeControl<QPushButton>(text, this, id);
        // Without this a push button in a dialog can become the default one and be pressed by
        // Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
}

BOOL CCfgSystemPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    m_comboDigBits->Init();
    // The count is tested after Init, when the combo box has its entries. With a single choice
    // there is nothing to pick, and SaveContext then leaves the bit depth alone.
    m_comboDigBits->setEnabled(m_comboDigBits->count() > 1);
    return TRUE;
}

// Without a context the fields keep what they show and the caller gets FALSE.
BOOL CCfgSystemPage::LoadContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    const UTFn10* sys = ctx->GetSystemInfo();
    m_editVoltage->Set(ctx->GetSystemVoltage(), nullptr);
    m_editPrf->Set(ctx->GetSystemPrf(), nullptr);
    m_editDiscrim->Set(ctx->GetSystemDiscriminator());
    m_editComp->Set(sys->GetCompVel());
    m_editShear->Set(sys->GetShearVel());
    m_editCouplant->Set(sys->GetCouplantVel());
    m_comboDigBits->Set(short(sys->GetDigitiserBits()));
    return TRUE;
}

BOOL CCfgSystemPage::SaveContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    short voltage = 0, prf = 0, bits = 0;
    float comp = 0, shear = 0, couplant = 0, discrim = 0;
    const bool withBits = m_comboDigBits->isEnabled();
    // The chain stops at the first field whose Get fails, and nothing has been written by then. A
    // disabled combo box is not asked, so it cannot block the save.
    if (!m_editVoltage->Get(&voltage, 1) || !m_editPrf->Get(&prf, 1) || !m_editComp->Get(&comp, 1) ||
        !m_editShear->Get(&shear, 1) || !m_editCouplant->Get(&couplant, 1) || !m_editDiscrim->Get(&discrim, 1) ||
        (withBits && !m_comboDigBits->Get(&bits, 1)))
        return FALSE;

    UTFn10* sys = ctx->GetSystemInfo();
    // This has to be a copy taken before the setters below: sys is changed in place, and the old
    // velocities are needed to tell which type a channel had.
    const UTFn10 before = *sys;
    ctx->SetSystemPrf(prf);
    ctx->SetSystemVoltage(voltage);
    ctx->SetSystemDiscriminator(discrim);
    sys->SetCompVel(comp);
    sys->SetShearVel(shear);
    sys->SetCouplantVel(couplant);
    if (withBits)
        sys->SetDigitiserBits(bits);

    // Channels are reached by index, then id, since ids need not run without gaps. If shear goes
    // from 3200 to 3250, a channel classed as shear under the old values gets 3250, while one of
    // no known type keeps its own velocity.
    for (int i = 0; i < ctx->GetNumChannels(); ++i) {
        if (UTFn7* c = ctx->GetChannel(ctx->GetChannelID(i)))
            c->SetVelocity(SystemRules::followVelocity(c->GetVelocity(), before, *sys));
    }
    for (int i = 0; i < ctx->GetNumDACCurves(); ++i) {
        if (CUTDACCurve* curve = ctx->GetDACCurve(ctx->GetDACID(i)))
            curve->SetVelocity(SystemRules::followVelocity(curve->GetVelocity(), before, *sys));
    }
    // The base class comes last, once the context holds all the new values.
    return CCfgPropertyPage::SaveContext();
}
