/*
 * Tests how a message box gets its answer without a user: from an installed responder, or in a
 * non-interactive run from the default button that the type bits name. Each call is also recorded,
 * and that record outlives a test, so the fixture clears it before every test and removes the
 * responder afterwards.
 */
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { clearMessageBoxCalls(); }
    void TearDown() override { setMessageBoxResponder({}); }
};

TEST_F(MessageBoxTest, DefaultAnswersFollowTheDefaultButton) {
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // no second button: the first
    };
    // Icon bits do not change the answer; MB_YESNO with MB_DEFBUTTON2 picks the second button, so
    // IDNO.
    for (const Case& c : cases)
        EXPECT_EQ(messageBoxDefaultAnswer(c.type), c.answer) << c.type;
}

TEST_F(MessageBoxTest, NonInteractiveModeTakesTheDefaultAndRecordsTheCall) {
    // A precondition on the environment of the run; the IDNO below is then the answer of the
    // default button.
    ASSERT_EQ(qgetenv("VAXO_NONINTERACTIVE"), "1");
    EXPECT_EQ(messageBox("Error connecting to Mux board", MB_YESNO | MB_DEFBUTTON2, "Cap"), IDNO);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Error connecting to Mux board");
    EXPECT_EQ(calls[0].caption, "Cap");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(calls[0].answer, IDNO);
}

TEST_F(MessageBoxTest, TheResponderAnswersEveryBoxFromAnyThread) {
    std::vector<MessageBoxCall> seen;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        seen.push_back(c);
        return IDRETRY;
    });
    registerStringTable({{65105, "Error creating Probe layout"}});
    // The number is looked up in the string table registered above, so the responder sees the text
    // and not the id.
    EXPECT_EQ(messageBox(65105, MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
    int fromThread = 0;
    std::thread t([&] { fromThread = messageBox("from a worker"); });
    t.join();
    EXPECT_EQ(fromThread, IDRETRY);
    // The join above puts the worker's writes to fromThread and seen before these reads.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Error creating Probe layout");
    EXPECT_EQ(seen[0].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(seen[1].text, "from a worker");
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].answer, IDRETRY);
}

} // namespace
