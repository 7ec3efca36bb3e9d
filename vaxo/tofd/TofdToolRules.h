#pragma once
// Pure rules of the TOFD analysis tools: the step tables of the area tools (which state follows
// which pick) and the area check, kept apart from the dialogs so they are testable without a window.
#include "outside/vunlib/CFloatRect.h"

namespace tofdtool {

// Tool states: 0 not started, 1 apply, 2 cancel; other values are prompt or dialog ids.
constexpr int kNotStarted = 0;
constexpr int kApply = 1;
constexpr int kCancel = 2;
// Rectangle picks (zoom area, partial save).
constexpr int kRectFirst = 32801;
constexpr int kRectSecond = 32802;
// Training and effect picks of straightening, removal and normalisation.
constexpr int kTrainingFirst = 32815;
constexpr int kTrainingSecond = 32816;
constexpr int kEffectFirst = 32817;
constexpr int kEffectSecond = 32818;
// The normalisation dialog and the A-scan pick of the export.
constexpr int kNormaliseDialog = 140;
constexpr int kAscanPick = 32846;

// The result of an area check: passes, or which side is too small.
enum class AreaFault { None, Width, Height };
// The whole-cell area's width must exceed minWidth and its height minHeight; the width is tested
// first.
AreaFault checkArea(const CFloatRect& area, int minWidth, int minHeight);

// Answers an area check for a step: 1 passes, 0 retry (the state stays), 2 cancel.
using Check = int (*)(void* context, CFloatRect& area);
struct Checker {
    Check check = nullptr;
    void* context = nullptr;
    int operator()(CFloatRect& area) const { return check ? check(context, area) : 1; }
};

// One step of each area tool: the state after, given the state before and the picked area. The
// tool's fields are updated as the step says.
int rectStep(int state, const CFloatRect& area, CFloatRect& first, CFloatRect& result, const Checker& check);
// kind: 0 straighten, 1 removal, 2 normalisation (samples: the A-scan length for its effect rows).
int trainingEffectStep(int kind, int state, const CFloatRect& area, CFloatRect& training, CFloatRect& effect,
                       int samples, const Checker& check);
int ascanExportStep(int state);

} // namespace tofdtool
