// The contrast and brightness dialog on a scan view: its value texts, which slider moves call the
// view's palette, and Cancel giving the TOFD view back its contrast, brightness and palette.
#include "TofdProgramTest.h"
#include "tofd/CTofdView.h"

#include "shell/CDlgContrastBrightness.h"

#include <QSlider>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A view that records the palettes it is asked for.
class RecordingView : public CVAXOView {
public:
    void ApplyPalette(int contrast, int brightness) override { calls.push_back({contrast, brightness}); }
    std::vector<std::pair<int, int>> calls;
};

TEST(ContrastDialog, ValueTextsAndTheCallsTheSlidersMake) {
    testQtApp();
    RecordingView view;
    view.SetContrast(25);
    view.SetBrightness(-40);
    CDlgContrastBrightness dlg(&view);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.ContrastText(), QStringLiteral("+25%"));
    EXPECT_EQ(dlg.BrightnessText(), QStringLiteral("-40%"));
    EXPECT_EQ(CDlgContrastBrightness::PercentText(0), QStringLiteral("+0%"));
    ASSERT_EQ(view.calls.size(), 1u) << "the first update shows and applies both";

    // Only the brightness slider: the unchanged contrast goes with it.
    dlg.BrightnessSlider()->setValue(10);
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls.back(), std::make_pair(25, 10));
    EXPECT_EQ(dlg.BrightnessText(), QStringLiteral("+10%"));
    // A scroll that changes neither value calls nothing.
    dlg.OnHScroll(dlg.ContrastSlider());
    EXPECT_EQ(view.calls.size(), 2u);
    // Default: both to 0.
    dlg.OnDefault();
    EXPECT_EQ(view.calls.back(), std::make_pair(0, 0));
    EXPECT_EQ(dlg.ContrastText(), QStringLiteral("+0%"));
}

class ContrastOnTofdView : public TofdProgramTest {};

TEST_F(ContrastOnTofdView, CancelRestoresTheViewsValuesAndPalette) {
    openFile(write(tofdtest::makeContext(40, 30), "weld.scn"));
    const int contrast = view->GetContrast(), brightness = view->GetBrightness();
    const std::vector<COLORREF> palette = view->GetPalette().Entries();
    CDlgContrastBrightness dlg(view);
    dlg.OnInitDialog();
    dlg.ContrastSlider()->setValue(60);
    dlg.BrightnessSlider()->setValue(-50);
    EXPECT_EQ(view->GetContrast(), 60) << "the view follows the sliders";
    EXPECT_NE(view->GetPalette().Entries(), palette);
    dlg.OnCancel();
    EXPECT_EQ(view->GetContrast(), contrast);
    EXPECT_EQ(view->GetBrightness(), brightness);
    EXPECT_EQ(view->GetPalette().Entries(), palette);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

} // namespace
