/*
 * Moves the start, end, step and axis number of a scan axis between its edit boxes and the scan
 * settings. Build creates the controls and has to run first, since the limit, load and read
 * methods use them without a null check. Reading fills a separate Values, so both axes can be read
 * and checked before WriteBoth changes either of them.
 */
#include "shell/ScanAxisFields.h"

#include "shell/EncScanPageRules.h"
#include "shell/TofdScanPageRules.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <cmath>

using Cfg::makeControl;

// A namespace-scope const is local to its source file by default; the extern declaration in the
// header makes this one visible to other files.
const char* const kNoAxisChosen =
    "Select the manipulator axis of each scan axis.\n\nThe scan settings were not saved.";

namespace {

const StringTableRegistrar g_strings{
    {IDS_INVALID_SCAN_EXTENTS, "Invalid scan extents!"},
};

} // namespace

QGroupBox* ScanAxisFields::Build(QWidget* owner, const QString& title, const QString& endLabel,
                                 const Ids& ids) {
    auto* box = new QGroupBox(title, owner);
    auto* g = new QGridLayout(box);
    start = makeControl<CEditFloat>(box, ids.start);
    end = makeControl<CEditFloat>(box, ids.end);
    step = makeControl<CEditFloat>(box, ids.step);
    axis = makeControl<CComboScanAxis>(box, ids.axis);
    g->addWidget(new QLabel(QStringLiteral("Start"), box), 0, 0);
    g->addWidget(Cfg::editWithSpin(box, start, ids.spinStart), 0, 1);
    g->addWidget(new QLabel(endLabel, box), 1, 0);
    g->addWidget(Cfg::editWithSpin(box, end, ids.spinEnd), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Step"), box), 2, 0);
    g->addWidget(Cfg::editWithSpin(box, step, ids.spinStep), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Axis"), box), 3, 0);
    g->addWidget(axis, 3, 1);
    return box;
}

void ScanAxisFields::InitDefaultLimits() {
    start->Init(-99999, 99999, 1, 50, nullptr, " mm");
    end->Init(-99999, 99999, 1, 50, nullptr, " mm");
    step->Init(1, 100, 1, 10, nullptr, " mm");
}

// With range 500 and smallest 0.1, positions run from -500 to 500 with a big step of 0.5, and the
// step from 0.1 to 1. The range has to be at least 500 times smallest, or the step's upper limit
// falls below its lower one.
void ScanAxisFields::InitLimits(float range, float smallest, const QString& units) {
    const QByteArray u = (QStringLiteral(" ") + units).toUtf8();
    start->Init(-range, range, smallest, range / 1000, nullptr, u.constData());
    end->Init(-range, range, smallest, range / 1000, nullptr, u.constData());
    step->Init(smallest, range / 500, smallest, range / 5000, nullptr, u.constData());
}

void ScanAxisFields::Show(const CUTScanAxis& a) {
    axis->Set(short(a.GetAxisNumber()));
    start->Set(a.GetStart());
    end->Set(a.GetEnd());
    // A stored step of -2 is shown as 2, as the field's limits are positive; Write derives the
    // direction again.
    step->Set(std::fabs(a.GetStepSize()));
}

// A refusal stops the chain, so the values may be partly filled; use them only after TRUE.
BOOL ScanAxisFields::Read(Values* v) const {
    return (start->Get(&v->start, 1) && end->Get(&v->end, 1) && step->Get(&v->step, 1)) ? TRUE : FALSE;
}

void ScanAxisFields::Write(CUTScanAxis& a, short number, const Values& v) {
    a.SetAxisNumber(number);
    a.SetStart(v.start);
    a.SetEnd(v.end);
    // Works from the new start and end in v, not from what the axis held before.
    a.SetStepSize(TofdScanRules::storedScanStep(v.step, v.start, v.end));
}

BOOL ScanAxisFields::ReadNumbers(const ScanAxisFields& x, const ScanAxisFields& y, short* xNumber,
                                 short* yNumber) {
    if (x.axis->Get(xNumber, 0) && y.axis->Get(yNumber, 0))
        return TRUE;
    messageBox(QString::fromUtf8(kNoAxisChosen), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL ScanAxisFields::CheckExtents(const Values& x, const Values& y) {
    if (EncScanRules::extentValid(x.start, x.end, x.step) &&
        EncScanRules::extentValid(y.start, y.end, y.step))
        return TRUE;
    messageBox(IDS_INVALID_SCAN_EXTENTS, MB_OK);
    return FALSE;
}

// Axis 0 takes the x values and axis 1 the y values; an axis the settings do not have is skipped
// and the other is still written.
void ScanAxisFields::WriteBoth(UTFn11& si, short xNumber, const Values& x, short yNumber, const Values& y) {
    if (CUTScanAxis* a = si.GetAxis(0))
        Write(*a, xNumber, x);
    if (CUTScanAxis* a = si.GetAxis(1))
        Write(*a, yNumber, y);
}
