/*
 * Checks a TOFD scan set-up step by step, turns it into a plan and carries that plan into the scan
 * axis and the record. MakePlan goes from the fast axis to the manipulator axis behind it and on
 * to gate 1 of the channel, and returns at the first refusal with the plan filled up to that
 * point. PlanMessage puts the refusal into words. ApplyToAxis and FillRecord take the plan's
 * values unchecked, so they belong after a kOk.
 */
#include "TofdScanSetup.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"
#include "platform/IntRange.h"

#include <cmath>
#include <limits>

namespace tofdscan {

int CountAscans(float start, float end, float step) {
    if (step == 0.0f)
        return 0;
    // A partial last step is dropped: 0 to 100 in steps of 0.3 gives 333. A negative step works
    // when the end lies below the start.
    const float ratio = std::floor((end - start) / step);
    // This must come before the cast, which is undefined for values outside int. As a float the
    // int maximum rounds up to 2147483648, so the comparison has to be >=.
    if (!std::isfinite(ratio) || ratio < 1.0f || ratio >= float(std::numeric_limits<int>::max()))
        return 0;
    return int(ratio);
}

PlanResult MakePlan(CUTContext& context, const UTFn7* channel, TofdScanPlan& plan) {
    // Clears a plan that is used again, so that a refusal leaves no values of an earlier start in
    // it.
    plan = TofdScanPlan();
    UTFn11* scan = context.GetScanInfo();
    plan.scanAxis = scan->GetFastAxisNumber();
    const CUTScanAxis* axis = scan->GetAxis(plan.scanAxis);
    if (!axis)
        return kNoFastAxis;
    plan.manipAxis = axis->GetAxisNumber();
    const UTFn6* manip = context.GetManip()->GetAxis(plan.manipAxis);
    if (!manip)
        return kNoManipAxis;
    plan.driveType = manip->GetDriveType();
    plan.encoder = manip->GetEncoder();
    plan.start = axis->GetStart();
    plan.step = axis->GetStepSize();
    if (plan.step == 0.0f || !std::isfinite(plan.step))
        return kZeroStep;
    plan.numAscans = CountAscans(plan.start, axis->GetEnd(), plan.step);
    if (plan.numAscans <= 0)
        return kNoAscans;
    // The end moves back to a whole number of steps: 333 steps of 0.3 from 0 end at 99.9, not at
    // 100.
    plan.end = plan.start + plan.step * float(plan.numAscans);
    plan.countsPerMm = manip->RealToQp(1.0f);
    const double preset = manip->RealToQp(plan.start);
    // Added as doubles, so the sum cannot overflow an integer before it is checked. At 100 counts
    // per mm, an end of 99.9 and a step of 0.3 give 9990 + 30 = 10020.
    const double target = double(manip->RealToQp(plan.end)) + double(manip->RealToQp(plan.step));
    // The check comes before the clamps below, so a position out of range is refused instead of
    // being moved to the limit.
    if (!fitsInt32(preset) || !fitsInt32(target))
        return kAxisOutOfRange;
    plan.presetCounts = clampToInt32(preset);
    plan.motorTarget = clampToInt32(target);
    // Tested only after the axes, so a fault of the axis is reported even when the channel is
    // missing too.
    if (!channel)
        return kNoChannel;
    const CUTGate* gate = channel->GetGate(1);
    // Has to precede GetGateWidthSamples, whose result is kept as an int. A missing gate passes
    // here and ends as kNoSamples.
    if (gate && !gate->SamplesFitInt32())
        return kGateOutOfRange;
    plan.numSamples = gate ? gate->GetGateWidthSamples() : 0;
    if (plan.numSamples <= 0)
        return kNoSamples;
    // Both factors are widened before multiplying: 100000 A-scans of 30000 samples make
    // 3000000000, more than an int holds.
    plan.sampleBytes = int64_t(plan.numAscans) * int64_t(plan.numSamples);
    if (plan.sampleBytes > kUTMaxTofdSamples)
        return kTooLarge;
    return kOk;
}

QString PlanMessage(PlanResult result, const TofdScanPlan* plan) {
    switch (result) {
    case kNoFastAxis:
        return QStringLiteral("The scan cannot start: the set-up has no scan axis.");
    case kNoManipAxis:
        return QStringLiteral("The scan cannot start: the scan axis is not driven by a scanner axis.");
    case kZeroStep:
        return QStringLiteral("The scan cannot start: the scan axis step is 0.");
    case kNoAscans:
        return QStringLiteral("The scan cannot start: the scan axis range holds no A-scan.");
    case kNoSamples:
        return QStringLiteral("The scan cannot start: gate 1 of the TOFD channel holds no sample.");
    case kAxisOutOfRange:
        return QStringLiteral("The scan cannot start: the scan axis reaches beyond the encoder's counts.");
    case kGateOutOfRange:
        return QStringLiteral("The scan cannot start: gate 1 of the TOFD channel reaches beyond the "
                              "digitiser's samples.");
    case kTooLarge:
        // The sizes are meaningful only in the plan that MakePlan filled for this refusal; without
        // one, the text names just the limit.
        if (plan)
            return QStringLiteral("The scan cannot start: %1 A-scans of %2 samples need %3 samples, more than the "
                                  "%4 a scan can hold.\n\nShorten the scan, enlarge its step or narrow gate 1.")
                .arg(plan->numAscans)
                .arg(plan->numSamples)
                .arg(plan->sampleBytes)
                .arg(kUTMaxTofdSamples);
        return QStringLiteral("The scan cannot start: the scan needs more samples than a scan can hold (%1).")
            .arg(kUTMaxTofdSamples);
    case kOk:
    case kNoChannel:
        break;
    }
    return QString();
}

void ApplyToAxis(CUTContext& context, const TofdScanPlan& plan) {
    // Start and step need no setting, as the plan took them from this same axis.
    if (CUTScanAxis* axis = context.GetScanInfo()->GetAxis(plan.scanAxis)) {
        axis->SetEnd(plan.end);
        axis->SetNumBins(plan.numAscans);
    }
}

void FillRecord(CUTTofd& record, const TofdScanPlan& plan, const UTFn7& channel, CUTContext& context) {
    record.m_ScanStart = plan.start;
    record.m_ScanStep = plan.step;
    record.m_ScanEnd = plan.end;
    record.m_NumAscans = plan.numAscans;
    record.m_NumSamples = plan.numSamples;
    record.m_DigFreq = channel.GetDigFreq();
    // The first-sample time is a time: a gate in depth units is converted through its clock scale.
    float first = 0.0f;
    if (const CUTGate* gate = channel.GetGate(1)) {
        // The start is taken over directly when the gate is in µs; otherwise it goes to clocks and
        // from there to µs. Without gate 1 the time stays 0.
        first = gate->GetGateStart();
        if (gate->GetGateUnits() != GATE_US)
            first = gate->ClkToUnit(gate->UnitToClk(first, FALSE), FALSE, GATE_US);
    }
    record.m_FirstSampleTime = first;
    record.m_Velocity = channel.GetVelocity();
    record.m_ProbeSeparation = std::fabs(2.0f * channel.GetTxProbeInfo()->GetOffsetX());
    record.m_Thickness = context.GetGeometry()->GetThickness();
    record.m_ProcessFlags = 0;
    record.m_LateralWaveTime = 0.0f;
    record.m_BackWallTime = 0.0f;
    record.m_ProbeDelay = 0.0f;
    record.m_DepthStart = 0.0f;
    record.m_DepthEnd = 0.0f;
}

QString HardwareErrorMessage(int error, const char* text) {
    // Only the low 16 bits decide: an error of 0x10000 has the code 0 and gives no message.
    const int code = error & 0xFFFF;
    if (code == 0)
        return QString();
    if (text && *text)
        return QString::asprintf("%s (%d)", text, code);
    return QString::asprintf("Hardware Setup error code: %d", code);
}

// Channels are fetched by ID, not by index, and those without the gate are passed over. Nothing
// here enables the gates again.
void DisableLiveAscanGates(CUTContext& context) {
    for (int i = 0; i < context.GetNumChannels(); ++i) {
        UTFn7* channel = context.GetChannel(context.GetChannelID(i));
        if (CUTGate* gate = channel ? channel->GetGate(kGateAscan) : nullptr)
            gate->Enable(FALSE);
    }
}

} // namespace tofdscan
