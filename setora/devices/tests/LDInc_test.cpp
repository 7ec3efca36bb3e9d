// The serial inclinometer on a pseudo-terminal: the "get-360" exchange and the streamed angles.
#include "setora/devices/LDInc.h"

#include "outside/serino/tests/PtyDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Ties port number 2 to a pseudo-terminal, so the tests play the instrument by scripting replies
// or sending bytes unasked.
class InclinometerOnPort : public ::testing::Test {
protected:
    void SetUp() override {
        // The link must exist before Open, which is given only the number 2.
        folder.link(2, device.path());
        ASSERT_EQ(inclinometer.Open(2), 0);
        ASSERT_TRUE(inclinometer.IsOpen());
    }

    SerialFolder folder;
    PtyDevice device;
    LDInc inclinometer;
};

TEST_F(InclinometerOnPort, GetAngleAsksAndReadsTheReply) {
    struct Case {
        const char* what;
        QByteArray reply;
        int result;
        float angle;
    };
    // A negative reading gets 360 added: -12.5 becomes 347.5. Each failing case keeps 99, showing
    // that the caller's angle is written only on success.
    const Case cases[] = {
        {"negative angle wraps", "-12.5\r\n", 0, 347.5f},
        {"positive angle", "45.25\r\n", 0, 45.25f},
        {"three characters", "1.5\r\n", -4, 99.0f},
        {"cut at ten characters", "123.4567891234\r", 0, 123.45679f},
        {"no reply", "", -1, 99.0f},
    };
    EXPECT_EQ(inclinometer.Init(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are cleared so that an earlier reply cannot answer this case and the 7 bytes
        // awaited below, the length of get-360, belong to this request alone.
        device.clearScript();
        device.clearReceived();
        if (!c.reply.isEmpty())
            device.answer("get-360", c.reply);
        float angle = 99.0f;
        EXPECT_EQ(inclinometer.GetInclinometer(angle), c.result);
        EXPECT_FLOAT_EQ(angle, c.angle);
        ASSERT_TRUE(device.waitForReceived(7));
        EXPECT_EQ(device.received(), "get-360");
    }
}

TEST_F(InclinometerOnPort, RepliesAreBoundedByTheLengthGiven) {
    device.answer("ver", "LD-INC 2.1 firmware\r");
    char reply[8];
    std::memset(reply, 'x', sizeof reply);
    // The limit of 6 excludes the terminator, which lands in reply[6], so the buffer needs one
    // byte more than the limit. The x in reply[7] shows that nothing is written beyond.
    EXPECT_EQ(inclinometer.WriteDataWithReply("ver", reply, 6), 6);
    EXPECT_STREQ(reply, "LD-INC");
    EXPECT_EQ(reply[7], 'x');
}

TEST_F(InclinometerOnPort, StreamedAnglesTakeTheLastCompleteLine) {
    float angle = 0.0f;
    EXPECT_EQ(inclinometer.GetStreamingInclinometer(angle), -1) << "nothing streamed yet";
    device.send("\r-45.2\r-45.3");
    EXPECT_EQ(inclinometer.GetStreamingInclinometer(angle), 0);
    // Streamed angles are shifted by 180, unlike the asked ones: 180 - 45.3 = 134.7.
    EXPECT_FLOAT_EQ(angle, 134.7f);
    angle = 0.0f;
    EXPECT_EQ(inclinometer.GetStreamingInclinometer(angle), 0) << "no bytes: the last angle";
    EXPECT_FLOAT_EQ(angle, 134.7f);

    // A backlog longer than one read: only the last, partly filled read counts.
    QByteArray backlog;
    // Each piece has 6 bytes, so 250 of them make 1500 and the tail below brings 1509. In that
    // tail -3 has no dot yet and is passed over, so -20.5 counts: 180 - 20.5 = 159.5.
    while (backlog.size() < 1500)
        backlog.append("\r-10.0");
    backlog.append("\r-20.5\r-3");
    device.send(backlog);
    EXPECT_EQ(inclinometer.GetStreamingInclinometer(angle), 0);
    EXPECT_FLOAT_EQ(angle, 159.5f);
    EXPECT_TRUE(device.received().isEmpty()) << "streaming reads send nothing";
}

TEST(LDInc, TheAngleTextIsTheLastLineHoldingADot) {
    struct Case {
        const char* text;
        const char* angle; // null: none
    };
    // A last line without a dot sends the search back to an earlier one. The result points into
    // the text and runs to its end, so it may still hold a carriage return and further characters.
    // A text starting with its only dot gives none.
    const Case cases[] = {
        {"\r-45.2\r-45.3", "-45.3"},
        {"-45.2\r", "-45.2\r"},
        {"12.5\r-4", "12.5\r-4"},
        {"\r7.5", "7.5"},
        {".5", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* found = LDInc::FindStreamedAngle(c.text, static_cast<int>(std::strlen(c.text)));
        if (!c.angle)
            EXPECT_EQ(found, nullptr) << c.text;
        else
            EXPECT_STREQ(found, c.angle) << c.text;
    }
    // Leading blanks and carriage returns are skipped and reading stops at the first character
    // that cannot belong to the number. Text without a number gives 0.
    EXPECT_FLOAT_EQ(LDInc::ParseNumber(" \r+12.5xyz"), 12.5f);
    EXPECT_FLOAT_EQ(LDInc::ParseNumber("abc"), 0.0f);
    EXPECT_FLOAT_EQ(LDInc::ParseNumber("-3,5"), -3.0f) << "a decimal comma is not read";
}

} // namespace
