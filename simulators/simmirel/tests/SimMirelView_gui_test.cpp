// The card simulator's view in the process: the request kinds reach their handlers, and the display
// timer that START_UT starts keeps running after STOP_UT.
#include "CMIRELBoard.h"
#include "CSimMirelDoc.h"
#include "CSimMirelView.h"
#include "MirelRequests.h"
#include "SimLog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {
QApplication* app() {
    static int argc = 1;
    static char name[] = "simmirel_view_test";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return &a;
}

// Writes one request block (code, payload length, payload) to the document's shared memory.
void request(const CSimMirelDoc& doc, uint32_t code, std::vector<uint8_t> payload = {}) {
    // The eight bytes are the head, code then payload length, each with its lowest byte first:
    // 0x12345678 is stored as 78 56 34 12.
    std::vector<uint8_t> block(8, 0);
    for (int i = 0; i < 4; ++i) {
        block[size_t(i)] = uint8_t(code >> (8 * i));
        block[size_t(4 + i)] = uint8_t(payload.size() >> (8 * i));
    }
    block.insert(block.end(), payload.begin(), payload.end());
    // A failed ASSERT leaves just this helper, not the calling test, and needs a function
    // returning void.
    ASSERT_TRUE(CMIRELBoard::WriteSharedMemory(doc.SharedMemoryPath().c_str(), block.data(), block.size()));
}
} // namespace

TEST(SimMirelView, RequestKindsReachTheirHandlersAndTheTimerOutlivesStopUt) {
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSimMirelDoc doc;
    // A file in a temporary folder keeps the test away from the shared memory of a running
    // simulator.
    doc.SetSharedMemoryPath(dir.filePath(QStringLiteral("shm")).toStdString());
    CSimMirelView view(&doc);
    EXPECT_FALSE(view.HasDisplayTimer());
    SimLog::instance().clear();
    // The log lines checked at the end are recorded only with Output on.
    SimLog::instance().setOutput(true);

    request(doc, IOCTL_VAXO_STOP_UT);
    EXPECT_EQ(view.OnRequest(msgMIREL_IPC), 1);
    EXPECT_FALSE(view.HasDisplayTimer()) << "only a start starts the timer";

    // Four zero bytes are the start and end channel, the least payload this code accepts.
    request(doc, IOCTL_VAXO_START_UT, {0, 0, 0, 0});
    EXPECT_EQ(view.OnRequest(msgMIREL_IPC), 1);
    EXPECT_TRUE(doc.running);
    EXPECT_TRUE(view.HasDisplayTimer());
    EXPECT_EQ(view.OnRequest(msgMIREL_Display), 0);

    request(doc, IOCTL_VAXO_STOP_UT);
    EXPECT_EQ(view.OnRequest(msgMIREL_IPC), 1);
    EXPECT_FALSE(doc.running);
    EXPECT_TRUE(view.HasDisplayTimer()) << "the timer runs until the view goes";

    request(doc, 0x12345678u);
    EXPECT_EQ(view.OnRequest(msgMIREL_IPC), 0) << "an unknown code";
    EXPECT_EQ(view.OnRequest(77), 0) << "an unknown request kind";

    // Codes are logged as signed numbers, so one with the top bit set prints negative: 0xa8ca6044
    // is 2831835204, less 4294967296 gives -1463132092. That line comes from STOP_UT, the one
    // known code sent here without a payload.
    const std::string& log = SimLog::instance().text();
    for (const char* line : {"IOCTL_VAXO_START_UT: nStart=0, nEnd=0\r\nReply passed\r\n", "IOCTL_VAXO_STOP_UT\r\n",
                             "Unknown/unsupported message: cmd=305419896(0x12345678)\r\n", "cmd=-1463132092(0xa8ca6044), length=0"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}
