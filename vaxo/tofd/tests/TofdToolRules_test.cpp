// The step tables of the area tools: the states a sequence of picks walks through, the areas they
// leave, the width and height checks and a retry or cancel of a check.
#include "tofd/TofdToolRules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tofdtool;

namespace {

// A check that passes real areas and answers retry or cancel for empty ones.
struct Answer {
    // The answer for a failed check: 0 keeps the tool waiting for the same corner again, 2 cancels
    // it. 1 is the answer of a pass.
    int onFault = 0;
    // Lets a test see which picks reach the check: only one that completes an area does, not one
    // that sets a first corner.
    int calls = 0;
};
int answerCheck(void* context, CFloatRect& area) {
    auto* a = static_cast<Answer*>(context);
    ++a->calls;
    return checkArea(area, 0, 0) == AreaFault::None ? 1 : a->onFault;
}

// A click: both corners on one point, so the area is empty until a later pick gives the opposite
// corner.
CFloatRect at(float x, float y) {
    return CFloatRect(x, y, x, y);
}

} // namespace

TEST(TofdToolRules, AreaChecksTestTheWidthFirst) {
    struct Case {
        CFloatRect area;
        AreaFault fault;
    };
    // An area on a single point fails both ways and must report the width. The fractional rows fit
    // edges rounded to whole columns: 3.2 and 3.4 both land on 3 and leave no width, while 3.4 and
    // 3.6 land on 3 and 4.
    for (const Case& c : std::vector<Case>{{CFloatRect(3, 4, 3, 4), AreaFault::Width},  // on the first corner
                                           {CFloatRect(3, 4, 3, 9), AreaFault::Width},  // same column
                                           {CFloatRect(3, 4, 8, 4), AreaFault::Height}, // same row
                                           {CFloatRect(3.2f, 4, 3.4f, 9), AreaFault::Width}, // one boundary
                                           {CFloatRect(3.4f, 4, 3.6f, 9), AreaFault::None},  // two
                                           {CFloatRect(3, 4, 8, 9), AreaFault::None}})
        EXPECT_EQ(checkArea(c.area, 0, 0), c.fault) << c.area.left << "," << c.area.right;
}

TEST(TofdToolRules, PickSequencesWalkTheirStates) {
    struct Pick {
        CFloatRect area;
        // The state the step must answer for this pick; it is also the input state of the next
        // pick.
        int state;
    };
    struct Case {
        const char* name;
        int kind; // -1 rectangle, 0..2 training/effect tools
        std::vector<Pick> picks;
    };
    const std::vector<Case> cases{
        {"rectangle", -1, {{at(0, 0), kRectFirst}, {at(10, 20), kRectSecond}, {CFloatRect(30, 40, 10, 20), kApply}}},
        {"straighten",
         0,
         {{at(0, 0), kTrainingFirst},
          {at(2, 10), kTrainingSecond},
          {at(12, 30), kEffectFirst},
          {at(0, 5), kEffectSecond},
          {at(50, 60), kApply}}},
        {"removal",
         1,
         {{at(0, 0), kTrainingFirst},
          {at(2, 10), kTrainingSecond},
          {at(12, 30), kEffectFirst},
          {at(0, 99), kEffectSecond},
          {at(50, 99), kApply}}},
        {"normalisation",
         2,
         {{at(0, 0), kTrainingFirst},
          {at(2, 10), kTrainingSecond},
          {at(12, 30), kEffectFirst},
          {at(0, 99), kEffectSecond},
          {at(50, 99), kNormaliseDialog}}},
    };
    for (const Case& c : cases) {
        // The default answer is retry, so a check that fails by mistake holds the state back and
        // shows up as a mismatch.
        Answer answer;
        const Checker check{&answerCheck, &answer};
        CFloatRect first, result, training, effect;
        int state = kNotStarted;
        for (const Pick& p : c.picks) {
            // A rectangle's last pick carries both corners itself, here reversed. The other tools
            // get single points, so they must keep the earlier corner in training or effect
            // between calls. The 200 is the A-scan length that kind 2 uses as its bottom edge.
            state = c.kind < 0 ? rectStep(state, p.area, first, result, check)
                               : trainingEffectStep(c.kind, state, p.area, training, effect, 200, check);
            EXPECT_EQ(state, p.state) << c.name;
        }
        if (c.kind < 0) {
            EXPECT_EQ(result, CFloatRect(10, 20, 30, 40)) << "the area is normalised";
            continue;
        }
        // The first pick, at (0, 0), only starts the tool. The second and third give the corners
        // (2, 10) and (12, 30).
        EXPECT_EQ(training, CFloatRect(2, 10, 12, 30)) << c.name;
        if (c.kind == 0)
            EXPECT_EQ(effect, CFloatRect(0, 5, 50, 60));
        else if (c.kind == 1)
            EXPECT_EQ(effect, CFloatRect(0, 10, 50, 30)) << "the effect takes the training rows";
        else
            EXPECT_EQ(effect, CFloatRect(0, 0, 50, 200)) << "the effect takes whole A-scans";
    }
    // After the dialog, the A-scan export and a cancel.
    Answer answer;
    CFloatRect t, e;
    // After the dialog the normalisation tool starts over with a new training area, while a
    // cancelled tool stays cancelled.
    EXPECT_EQ(trainingEffectStep(2, kApply, at(0, 0), t, e, 0, {&answerCheck, &answer}), kTrainingFirst);
    EXPECT_EQ(trainingEffectStep(2, kCancel, at(0, 0), t, e, 0, {&answerCheck, &answer}), kCancel);
    EXPECT_EQ(ascanExportStep(kNotStarted), kAscanPick);
    EXPECT_EQ(ascanExportStep(kAscanPick), kApply);
    EXPECT_EQ(ascanExportStep(kApply), kApply);
    EXPECT_EQ(ascanExportStep(kCancel), kCancel);
}

TEST(TofdToolRules, RetryKeepsTheStateAndCancelEndsIt) {
    for (int onFault : {0, 2}) {
        Answer answer{onFault};
        const Checker check{&answerCheck, &answer};
        CFloatRect first, result;
        int state = rectStep(kNotStarted, {}, first, result, check);
        state = rectStep(state, at(5, 5), first, result, check);
        // The second corner in the first one's column: the width fails.
        state = rectStep(state, CFloatRect(5, 9, 5, 5), first, result, check);
        EXPECT_EQ(state, onFault == 0 ? kRectSecond : kCancel);
        // Three steps, one check: the start and the first corner complete no area.
        EXPECT_EQ(answer.calls, 1);
        if (onFault == 0) {
            // The retry has kept the first corner at (5, 5), so this pick completes a 4 by 4 area
            // and passes.
            EXPECT_EQ(rectStep(state, CFloatRect(9, 9, 5, 5), first, result, check), kApply);
        }
    }
}
