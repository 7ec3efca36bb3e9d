/*
 * Decides the next state of the area tools from the current state and the area just picked. The
 * caller keeps the state and the rectangles between calls, because a rectangle begun in one step
 * is completed and checked in a later one.
 */
#include "TofdToolRules.h"

namespace tofdtool {

namespace {

// Applies a check's answer: pass gives next, retry keeps state, cancel gives 2.
int afterCheck(int answer, int state, int next) {
    if (answer == 1)
        return next;
    return answer == 2 ? kCancel : state;
}

} // namespace

AreaFault checkArea(const CFloatRect& area, int minWidth, int minHeight) {
    const WinRect r = area.GetRect();
    // Both limits are exclusive: a width equal to minWidth fails. When both sides are too small,
    // Width is reported.
    if (r.Width() > minWidth && r.Height() > minHeight)
        return AreaFault::None;
    return r.Width() > minWidth ? AreaFault::Height : AreaFault::Width;
}

int rectStep(int state, const CFloatRect& area, CFloatRect& first, CFloatRect& result, const Checker& check) {
    switch (state) {
    case kCancel:
        return kCancel;
    case kRectFirst:
        first = area;
        return kRectSecond;
    case kRectSecond: {
        result = area;
        result.NormalizeRect();
        return afterCheck(check(result), state, kApply);
    }
    default:
        // Any other state, kApply included, starts the picks again.
        return kRectFirst;
    }
}

int trainingEffectStep(int kind, int state, const CFloatRect& area, CFloatRect& training, CFloatRect& effect,
                       int samples, const Checker& check) {
    switch (state) {
    case kCancel:
        return kCancel;
    case kTrainingFirst:
        training = area;
        return kTrainingSecond;
    case kTrainingSecond:
        // The left top of the second pick supplies the opposite corner; normalising lets the
        // corners be picked in either order.
        training.right = area.left;
        training.bottom = area.top;
        training.NormalizeRect();
        return afterCheck(check(training), state, kEffectFirst);
    case kEffectFirst:
        effect = area;
        return kEffectSecond;
    case kEffectSecond:
        effect.right = area.left;
        // Straightening uses the picked rows, removal takes those of the checked training area,
        // and normalisation covers the whole A-scan from 0 to samples.
        if (kind == 0) {
            effect.bottom = area.top;
        } else if (kind == 1) {
            effect.top = training.top;
            effect.bottom = training.bottom;
        } else {
            effect.top = 0.0f;
            effect.bottom = float(samples);
        }
        effect.NormalizeRect();
        return afterCheck(check(effect), state, kind == 2 ? kNormaliseDialog : kApply);
    default:
        return kTrainingFirst;
    }
}

int ascanExportStep(int state) {
    // Apply and cancel are final here, unlike kApply in the steps above.
    if (state == kApply || state == kCancel)
        return state;
    return state == kAscanPick ? kApply : kAscanPick;
}

} // namespace tofdtool
