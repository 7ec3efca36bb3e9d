// A fresh set-up of every technique goes through the channel page unchanged: File > New followed by
// Apply must never be refused, and the gate function boxes show the functions the channels have, also
// where the technique lists none of them.
#include <QComboBox>
#include <gtest/gtest.h>

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "setora/controls/CfgWindow.h"
#include "setora/controls/ComboRules.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgChanPanPage.h"

#include <memory>
#include <vector>

namespace {

// Searches all descendants of root, not just direct children, and returns the first one of type T
// with the id, or null.
template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

enum : int { kRectifier = 11230, kFunction1 = 11433 };

struct GateState {
    int id;
    BOOL enabled;
    int type;
    int mode;
    bool operator==(const GateState&) const = default;
};

// Ids without a gate are skipped, so the list holds the existing gates in ascending id order, and
// two lists of one channel can be compared position by position.
std::vector<GateState> gatesOf(const UTFn7& c) {
    std::vector<GateState> out;
    for (int id = -10; id <= 20; ++id) {
        if (const CUTGate* g = c.GetGate(id))
            out.push_back({id, g->IsEnabled(), g->GetGateType(), g->GetDisplayMode()});
    }
    return out;
}

class ChanPanDefaults : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Each message is recorded and answered with OK, so a refused save shows up in messages
        // instead of waiting for a user.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        // The hooks connect the page to this fixture's document and must be in place before the
        // sheet is created. The hardware hook just reports success.
        CCfgPropertyPage::hooks().document = [this](const CCfgPropertyPage&) { return &doc; };
        CCfgPropertyPage::hooks().context = [](CCfgDoc* d) { return d->GetUTContext(); };
        CCfgPropertyPage::hooks().caps = [](CCfgDoc* d) { return d->GetUTCaps(); };
        CCfgPropertyPage::hooks().configureHw = [](CCfgDoc*) { return TRUE; };
        CCfgPropertySheet::hooks().documentTitle = [this](const CCfgPropertySheet&) {
            return doc.GetTitle();
        };
        doc.SetTitle(QStringLiteral("new.set"));
    }
    void TearDown() override {
        // The sheet goes first, while the hooks its page may call still work; the hooks are then
        // cleared because some of them capture this fixture.
        sheet.reset();
        setMessageBoxResponder(nullptr);
        CCfgPropertyPage::hooks() = {};
        CCfgPropertySheet::hooks() = {};
    }
    void open(UINT templateId) {
        sheet = std::make_unique<CCfgPropertySheet>();
        page = new CCfgChanPanPage(templateId);
        sheet->AddPage(page);
        sheet->Create(&host);
    }

    // Every channel of a fresh set-up of the technique, on the page of that template, saves at once
    // without a message, and the page shows the channel's own rectifier and gate-1 function.
    void checkTemplate(UINT templateId) {
        const int t = GetParam();
        CUTContext* ctx = doc.GetUTContext();
        // The set-up is made before the page opens, so the page never sees the channels of an
        // earlier state.
        ctx->SetupDefaults(t);
        ASSERT_GE(ctx->GetNumChannels(), 1);
        open(templateId);
        for (int n = 1; n <= ctx->GetNumChannels(); ++n) {
            SCOPED_TRACE(testing::Message() << "technique " << t << " template " << templateId << " channel " << n);
            UTFn7* c = ctx->GetChannel(n);
            ASSERT_NE(c, nullptr);
            // Rectifier and gates are noted before the page is given the channel, so a change made
            // by loading shows up as well as one made by saving.
            const int rect = c->GetRectifyType();
            const std::vector<GateState> before = gatesOf(*c);
            ASSERT_TRUE(page->SetChannel(n));
            auto* rectBox = byId<QComboBox>(page, kRectifier);
            ASSERT_NE(rectBox, nullptr);
            // The index is checked as well as the data: with nothing selected the data converts to
            // 0, which would pass for a rectifier numbered 0.
            EXPECT_GE(rectBox->currentIndex(), 0) << "rectifier " << rect << " not listed";
            EXPECT_EQ(rectBox->currentData().toInt(), rect);
            // The function box is compared only where gate 1 exists and is enabled.
            if (const CUTGate* g = c->GetGate(1); g && g->IsEnabled()) {
                auto* fnBox = byId<QComboBox>(page, kFunction1);
                ASSERT_NE(fnBox, nullptr);
                EXPECT_GE(fnBox->currentIndex(), 0) << "gate-1 function " << g->GetDisplayMode() << " not listed";
                EXPECT_EQ(fnBox->currentData().toInt(), g->GetDisplayMode());
                EXPECT_EQ(fnBox->currentText(), ComboRules::displayModeName(g->GetDisplayMode()));
            }
            // Messages from loading are dropped here, so what follows judges the save alone.
            messages.clear();
            EXPECT_TRUE(page->SaveContext());
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
            // Saving what was loaded changes neither the rectifier nor the gates' functions.
            EXPECT_EQ(c->GetRectifyType(), rect);
            const std::vector<GateState> after = gatesOf(*c);
            // This has to stop the test on a mismatch, as the loop below indexes both lists by the
            // length of the first.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i].id, before[i].id);
                EXPECT_EQ(after[i].enabled, before[i].enabled) << "gate " << before[i].id;
                EXPECT_EQ(after[i].mode, before[i].mode) << "gate " << before[i].id;
            }
        }
    }

    QWidget host;
    CCfgDoc doc;
    std::unique_ptr<CCfgPropertySheet> sheet;
    CCfgChanPanPage* page = nullptr;
    QStringList messages;
};

} // namespace

TEST_P(ChanPanDefaults, TheMultiChannelPageAppliesAFreshSetup) {
    checkTemplate(IDD_CHAN_PAN_MULTI);
}

TEST_P(ChanPanDefaults, TheSingleChannelPageAppliesAFreshSetup) {
    checkTemplate(IDD_CHAN_PAN_SINGLE);
}

// The upper end of Range is excluded, so techniques 0 to 13 run, each once per template.
INSTANTIATE_TEST_SUITE_P(EveryTechnique, ChanPanDefaults, ::testing::Range(0, 14),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The technique number goes into the test name, so a failure can be
                             // run again alone by a filter on, for example, Technique7.
                             return "Technique" + std::to_string(info.param);
                         });
