// The multiplexer board's commands, sequences and probing, against scripted boards on
// pseudo-terminals (its own serial port) and a scripted pod (the pass-through channel).
#include "setora/devices/CQOLMux.h"

#include "ScriptedBoard.h"

#include "setora/framework/CCfgApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "platform/Profile.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A context of channels 1 to n, channel i on element i - 1 of both probes, each with a gate ending at
// 10 x i microseconds.
std::unique_ptr<CUTContext> channels(int n) {
    auto context = std::make_unique<CUTContext>();
    for (int id = 1; id <= n; ++id) {
        UTFn7 channel;
        channel.SetUnits(GATE_US);
        channel.GetTxProbeInfo()->SetID(id);
        channel.GetRxProbeInfo()->SetID(id);
        CUTGate* gate = channel.AddGate(1);
        gate->SetGateStart(0.0f);
        // The gate starts at 0, so its width is also its end. The periods expected later come from
        // the longest gate, 30 microseconds for three channels.
        gate->SetGateWidth(10.0f * id);
        context->SetChannelInfo(id, channel);
    }
    return context;
}

// The command that loads a mask into a slot: board address, slot in two hex digits, then 32 digits
// of mask. Slot 3 with elements 0 and 5 ends in 21.
QString maskCommand(int slot, std::initializer_list<int> elements) {
    CUTPAMask mask;
    for (int e : elements)
        mask.SetElement(e);
    return QString::asprintf("/8C%02X", slot) + mask.GetMaskHex(32);
}

class MuxOnPort : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(Profile::path());
        folder.link(3, board.path());
    }
    void TearDown() override { QFile::remove(Profile::path()); }
    // Connects the board and reads its version.
    std::unique_ptr<CQOLMux> connect(char address = '8') {
        auto mux = std::make_unique<CQOLMux>(address);
        EXPECT_TRUE(mux->Connect());
        EXPECT_EQ(mux->GetMode(), CQOLMux::ModeSerial);
        QString version;
        // The version read gives the mux its project number, on which several commands depend. Its
        // traffic and the probe's are then forgotten, so a test sees its own commands alone.
        mux->GetVersion(version);
        board.forget();
        return mux;
    }

    SerialFolder folder;
    ScriptedBoard board{'8'};
};

TEST(CUTPAMask, HexTextIsTheLow128BitsMostSignificantFirst) {
    CUTPAMask mask;
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_EQ(mask.GetMaskHex(32), QString(32, '0'));
    // Elements 0 and 5 make the final 21 and element 127 the leading 8; the two indices out of
    // range are ignored.
    mask.SetElement(0);
    mask.SetElement(5);
    mask.SetElement(127);
    mask.SetElement(128); // beyond the text, in word 4
    mask.SetElement(-1);
    mask.SetElement(CUTPAMask::kElements);
    EXPECT_EQ(mask.GetMaskHex(32), "80000000000000000000000000000021");
    EXPECT_EQ(mask.GetMaskHex(4), "0021");
    EXPECT_EQ(mask.GetWord(4), 1u);
    EXPECT_EQ(mask.GetWord(0), 0x21u);
    EXPECT_TRUE(mask.IsElement(127));
    EXPECT_FALSE(mask.IsElement(CUTPAMask::kElements));

    CUTPAChan chan;
    chan.SetStart(2);
    chan.SetAperture(3);
    chan.SetStep(1.5f);
    chan.SetEnd(6.0f);
    chan.SetNumFocalLaws(4);
    // Law 1 starts at 2 + 1.5 = 3.5, cut to 3. Law 3 starts at 6.5, cut to 6, and the end at 6
    // leaves one of its three elements.
    struct Case {
        int law;
        BOOL ok;
        std::vector<int> elements;
    } cases[] = {{0, TRUE, {2, 3, 4}}, {1, TRUE, {3, 4, 5}}, {3, TRUE, {6}}, {4, FALSE, {}}, {-1, FALSE, {}}};
    for (const Case& c : cases) {
        CUTPAMask law;
        // Set beforehand to show that the mask is cleared, also when the law number is out of
        // range and the call fails.
        law.SetElement(40);
        EXPECT_EQ(chan.CalcFocalLaw(c.law, law), c.ok) << c.law;
        CUTPAMask expected;
        for (int e : c.elements)
            expected.SetElement(e);
        EXPECT_TRUE(law == expected) << c.law;
    }
}

TEST_F(MuxOnPort, ProbingFindsTheBoardAndClosesTheOtherPorts) {
    ScriptedBoard silent('8');
    silent.silence();
    ScriptedBoard other('5', "/0 PA Switch version-1", "/0"); // a board of another address
    folder.link(1, silent.path());
    folder.link(2, other.path());

    CQOLMux mux('8');
    ASSERT_TRUE(mux.Connect());
    EXPECT_EQ(mux.GetMode(), CQOLMux::ModeSerial);
    EXPECT_EQ(mux.portNumber(), 3);
    EXPECT_FALSE(CSerinoClass::isHeld(1));
    EXPECT_FALSE(CSerinoClass::isHeld(2));
    EXPECT_TRUE(CSerinoClass::isHeld(3));
    EXPECT_EQ(silent.commands(), QStringList{"/8V"});
    EXPECT_EQ(other.commands(), QStringList{"/8V"});
    EXPECT_EQ(board.commands(), QStringList{"/8V"});
    EXPECT_EQ(board.pty.received().left(1), QByteArray("\xFF"));

    // A second board: the held port is passed over, and none answers elsewhere.
    silent.forget();
    board.forget();
    CQOLMux second('9');
    EXPECT_FALSE(second.Connect());
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(silent.commands(), QStringList{"/9V"});
    EXPECT_TRUE(board.commands().isEmpty()) << "the first board's port is left alone";
}

TEST_F(MuxOnPort, TheReplyAddressComesFromTheProbeReply) {
    struct Case {
        const char* what;
        QByteArray version, ack;
        char replyChar;
        BOOL commandOk;
    };
    // The character after the first '/' of the version reply becomes the expected reply address.
    // In the last case that is 0 while commands are answered with /4, so Stop fails.
    const Case cases[] = {
        {"plain", "/0 PA Switch version-2001", "/0", '0', TRUE},
        {"two characters before the address", "ab/3 version-2001", "ab/3", '3', TRUE},
        {"a reply to another address", "/0 PA Switch version-2001", "/4", '0', FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board.answer(c.version, c.ack);
        CQOLMux mux('8');
        ASSERT_TRUE(mux.Connect());
        EXPECT_EQ(mux.GetReplyAddrChar(), c.replyChar);
        EXPECT_EQ(mux.GetReplyAddrString(), QString("/") + c.replyChar);
        EXPECT_EQ(mux.Stop(), c.commandOk);
        QString reply;
        // SendCmdWithReply does not compare the address: it succeeds for /4 as well and returns
        // the text from the first '/', so "ab/3" becomes "/3".
        EXPECT_TRUE(mux.SendCmdWithReply("/8H", reply));
        EXPECT_EQ(reply, QString::fromLatin1(c.ack.mid(c.ack.indexOf('/'))));
    }
}

TEST_F(MuxOnPort, VersionGivesTheProjectNumber) {
    struct Case {
        QByteArray version;
        BOOL result;
        int project;
    };
    // The digits after "version-" are the number and end at the first other character, so 2001b is
    // 2001. A reply without a number still succeeds with 0; without the word it fails.
    const Case cases[] = {
        {"/0 PA Switch version-1078", TRUE, 1078},
        {"/0 PA Switch version-2001b", TRUE, 2001},
        {"/0 PA Switch version", TRUE, 0},
        {"/0 switch", FALSE, 0},
    };
    for (const Case& c : cases) {
        board.answer(c.version, "/0");
        CQOLMux mux('8');
        ASSERT_TRUE(mux.Connect());
        board.forget();
        QString version;
        EXPECT_EQ(mux.GetVersion(version), c.result) << c.version.constData();
        EXPECT_EQ(mux.GetProjectID(), c.project) << c.version.constData();
        EXPECT_EQ(mux.IsTopSide(), c.project == 1078);
        // /8W is asked first, and /8V follows when the reply holds no version.
        const QStringList sent = c.result ? QStringList{"/8W"} : QStringList{"/8W", "/8V"};
        EXPECT_EQ(board.commands(), sent);
    }
}

TEST_F(MuxOnPort, CommandsAndTheirArguments) {
    auto mux = connect();
    CUTPAMask mask;
    mask.SetElement(0);
    mask.SetElement(5);
    CUTPAChan chan;
    chan.SetStart(2);
    // Fractions are cut: the end 17.9 goes out as 17, hex 11, between the start 02 and the
    // aperture 04.
    chan.SetEnd(17.9f);
    chan.SetAperture(4);
    chan.SetStep(1.5f);
    EXPECT_TRUE(mux->WriteMask(3, mask));
    EXPECT_TRUE(mux->WriteMask(1, chan));
    EXPECT_TRUE(mux->WriteLen(4));
    // The board gets a quarter of the period, cut: 50 / 4 = 12.5 is sent as hex 0C.
    EXPECT_TRUE(mux->WritePeriod(50));
    EXPECT_TRUE(mux->Stop());
    // One past the last slot fails before sending, as the list below shows.
    EXPECT_FALSE(mux->WriteMask(CQOLMux::kSlots, mask));
    EXPECT_EQ(board.commands(),
              QStringList({maskCommand(3, {0, 5}), "/8M03", "/8F0211040101", "/8L04", "/8P000C", "/8H"}));
}

TEST_F(MuxOnPort, TheTopSideBoardTakesTheFifthAndSixthWords) {
    board.answer("/0 PA Switch version-1078", "/0");
    auto mux = connect();
    ASSERT_TRUE(mux->IsTopSide());
    CUTPAMask mask;
    // Element 3 lies in the first word and is not sent. 128 is bit 0 of word 4 and 161 is bit 1 of
    // word 5, which gives 01 and 02.
    mask.SetElement(3);
    mask.SetElement(128);
    mask.SetElement(161);
    EXPECT_TRUE(mux->WriteMask(5, mask));
    EXPECT_EQ(board.commands(), QStringList({"/8c050102", "/8M05"}));
}

TEST_F(MuxOnPort, AMaskThatIsRefusedStillGetsItsSlotCommand) {
    // The version reply announces address 0 but commands are answered with /7, so the mask counts
    // as refused. The slot command goes out all the same, and the result stays FALSE.
    board.answer("/0 PA Switch version-2001", "/7");
    auto mux = connect();
    CUTPAMask mask;
    mask.SetElement(1);
    EXPECT_FALSE(mux->WriteMask(0, mask));
    EXPECT_EQ(board.commands(), QStringList({maskCommand(0, {1}), "/8M00"}));
}

TEST_F(MuxOnPort, ThePeriodIsSentOnlyToABoardWithAProjectNumber) {
    board.answer("/0 PA Switch version", "/0");
    auto mux = connect();
    ASSERT_EQ(mux->GetProjectID(), 0);
    // Returns TRUE although nothing is sent. The Stop afterwards is answered, so a period command
    // sent before it would be in the list.
    EXPECT_TRUE(mux->WritePeriod(50));
    EXPECT_TRUE(mux->Stop());
    EXPECT_EQ(board.commands(), QStringList{"/8H"});
}

TEST_F(MuxOnPort, StartSendsTheFirstLawByProject) {
    struct Case {
        QByteArray version;
        BOOL seqTable;
        QString start;
    };
    // With four laws, Start(2) sends law 2 itself, one ahead on the top-side board without a
    // sequence table (3), or two ahead on a board without a number, wrapping to 0.
    const Case cases[] = {
        {"/0 PA Switch version", FALSE, "/8G00"},      // 2 -> 3 -> 0
        {"/0 PA Switch version-1078", FALSE, "/8G03"}, // top side
        {"/0 PA Switch version-1078", TRUE, "/8G02"},  // top side with the sequence table
        {"/0 PA Switch version-2001", FALSE, "/8G02"},
    };
    auto context = channels(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.constData());
        board.answer(c.version, "/0");
        auto mux = connect();
        mux->UseSeqTable(c.seqTable);
        EXPECT_EQ(mux->IsUsingSeqTable(), c.seqTable);
        ASSERT_TRUE(mux->Configure(context.get(), 1));
        board.forget();
        EXPECT_TRUE(mux->Start(2));
        EXPECT_EQ(board.commands(), QStringList{c.start});
    }
}

TEST_F(MuxOnPort, AllChannelsBecomeASequence) {
    auto mux = connect();
    auto context = channels(3);
    ASSERT_TRUE(mux->Configure(context.get(), 0));
    // Channel i goes to slot i - 1, each mask followed by its slot command, then the length and
    // the period: 30 / 4 = 7.5, sent as 7.
    EXPECT_EQ(board.commands(),
              QStringList({maskCommand(0, {0}), "/8M00", maskCommand(1, {1}), "/8M01", maskCommand(2, {2}),
                           "/8M02", "/8L03", "/8P0007"})); // the longest gate ends at 30 us
    EXPECT_EQ(mux->GetNumFocalLaws(), 3);
    EXPECT_EQ(mux->GetStep(), 0);
    EXPECT_EQ(mux->Step(), 1);
    EXPECT_EQ(mux->Step(), 2);
    EXPECT_EQ(mux->Step(), 0);

    // Unchanged length and period are not sent again unless forced.
    board.forget();
    ASSERT_TRUE(mux->Configure(context.get(), 0));
    EXPECT_EQ(board.commands().size(), 6);
    board.forget();
    ASSERT_TRUE(mux->Configure(context.get(), 1));
    EXPECT_EQ(board.commands().mid(6), QStringList({"/8L03", "/8P0007"}));

    // Slot 0 was forgotten: one channel alone writes it again although it holds the same mask.
    board.forget();
    // The short arguments pick the overload for a single channel. Its gate ends at 10
    // microseconds, so the period is 2.5 cut to 2.
    ASSERT_TRUE(mux->Configure(context.get(), short(1), short(0)));
    EXPECT_EQ(board.commands(),
              QStringList({"/8H", "/8L01", maskCommand(0, {0}), "/8M00", "/8P0002", "/8G00"}));
}

TEST_F(MuxOnPort, AFailedMaskStopsTheSequence) {
    auto mux = connect();
    auto context = channels(3);
    // From here on the acknowledgement no longer matches the address learnt in connect. The first
    // mask fails, and neither the other channels nor the length and period follow.
    board.answer("/0 PA Switch version-2001", "/9");
    EXPECT_FALSE(mux->Configure(context.get(), 1));
    EXPECT_EQ(board.commands(), QStringList({maskCommand(0, {0}), "/8M00"}));
}

TEST_F(MuxOnPort, OneChannelIsWrittenOnlyWhenItChanged) {
    auto mux = connect();
    auto context = channels(2);
    // Channel 2 has element 1 and a gate of 20 microseconds, so the period is 5. The board is
    // stopped before the writes and started again after them.
    EXPECT_TRUE(mux->Configure(context.get(), short(2), short(0)));
    EXPECT_EQ(board.commands(),
              QStringList({"/8H", "/8L01", maskCommand(0, {1}), "/8M00", "/8P0005", "/8G00"}));
    EXPECT_EQ(mux->GetNumFocalLaws(), 1);

    board.forget();
    EXPECT_TRUE(mux->Configure(context.get(), short(2), short(0)));
    // An unknown channel and a null context both succeed without sending, so the board goes on
    // with what it has.
    EXPECT_TRUE(mux->Configure(context.get(), short(9), short(0))) << "no such channel";
    EXPECT_TRUE(mux->Configure(nullptr, short(1), short(0)));
    EXPECT_TRUE(board.commands().isEmpty());

    // Another channel with the same gate: only its mask changes.
    context->GetChannel(1)->GetGate(1)->SetGateWidth(20.0f);
    // Both gates now end at 20 microseconds, so length and period stay as they were and the mask
    // alone goes between stop and start.
    EXPECT_TRUE(mux->Configure(context.get(), short(1), short(0)));
    EXPECT_EQ(board.commands(), QStringList({"/8H", maskCommand(0, {0}), "/8M00", "/8G00"}));
}

TEST_F(MuxOnPort, ElementBitsFollowTheBoardsWindow) {
    auto mux = connect();
    UTFn7 channel;
    struct Case {
        const char* what;
        short first, last;
        int probe, tx, rx;
        int element; // -1: none
    };
    // Ids count from 1 and elements from 0: transmitter 12 is element 11. On the second board the
    // receiver counts: 30 - 1 - 24 = 5, while 20 - 1 = 19 lies below the window.
    const Case cases[] = {
        {"no window: transmitter id - 1", 0, 0, 0, 12, 40, 11},
        {"probe id 0 sets nothing", 0, 0, 0, 0, 40, -1},
        {"beyond the mask's width", 0, 0, 0, CUTPAMask::kElements + 1, 40, -1},
        {"second board: receiver, counted from the window", 24, 47, 1, 3, 30, 5},
        {"outside the window", 24, 47, 1, 3, 20, -1},
        {"first board", 0, 23, 0, 24, 3, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mux->SetElementWindow(c.first, c.last, c.probe);
        channel.GetTxProbeInfo()->SetID(c.tx);
        channel.GetRxProbeInfo()->SetID(c.rx);
        CUTPAMask expected;
        expected.SetElement(c.element);
        EXPECT_TRUE(mux->ChannelMask(channel) == expected);
    }
}

TEST_F(MuxOnPort, MangledLawsAreInterleavedInFourGroups) {
    Profile::writeInt("PhasedArray", "Mangle", 1);
    auto mux = connect();
    ASSERT_TRUE(mux->IsMangle());
    CUTPAChan chan;
    chan.SetEnd(127.0f);
    chan.SetNumFocalLaws(8);
    EXPECT_TRUE(mux->WriteMask(0, chan));
    QStringList expected;
    // Eight laws in four groups make the pairs 0-1, 2-3, 4-5 and 6-7. The slots take the first law
    // of each group, then the second.
    const int laws[] = {0, 2, 4, 6, 1, 3, 5, 7};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(mux->MangleLaw(slot), laws[slot]);
        EXPECT_EQ(mux->UnmangleLaw(laws[slot]), slot);
        // Slot numbers run on in order while the masks are shuffled: slot 1 holds the mask of law
        // 2.
        expected << maskCommand(slot, {laws[slot]}) << QString::asprintf("/8M%02X", slot);
    }
    EXPECT_EQ(board.commands(), expected);
    EXPECT_EQ(mux->MangleLaw(1), 2);
    EXPECT_EQ(mux->UnmangleLaw(2), 1);
    EXPECT_EQ(mux->MangleLaw(200), 200);

    board.forget();
    EXPECT_TRUE(mux->WriteMask(0, chan)) << "unchanged laws";
    // Ten laws fill four groups of two, and the last two, 8 and 9, keep their places. Slots 0 to 7
    // hold the same masks as before, so just two are written.
    chan.SetNumFocalLaws(10);
    EXPECT_TRUE(mux->WriteMask(0, chan));
    EXPECT_EQ(mux->MangleLaw(8), 8);
    EXPECT_EQ(mux->MangleLaw(9), 9);
    EXPECT_EQ(board.commands(), QStringList({maskCommand(8, {8}), "/8M08", maskCommand(9, {9}), "/8M09"}));

    board.forget();
    chan.SetNumFocalLaws(CQOLMux::kSlots + 1);
    EXPECT_FALSE(mux->WriteMask(0, chan)) << "more laws than slots";
    EXPECT_TRUE(board.commands().isEmpty());

    mux->Mangle(FALSE);
    EXPECT_EQ(mux->MangleLaw(1), 1);
    EXPECT_EQ(mux->UnmangleLaw(2), 2);
}

TEST_F(MuxOnPort, ASimulatedBoardSendsNothing) {
    auto mux = connect();
    mux->Simulate(TRUE);
    auto context = channels(2);
    CUTPAMask mask;
    CUTPAChan chan;
    EXPECT_TRUE(mux->WriteMask(0, mask));
    EXPECT_TRUE(mux->WriteMask(0, chan));
    EXPECT_TRUE(mux->WriteLen(2));
    EXPECT_TRUE(mux->WritePeriod(100));
    EXPECT_TRUE(mux->Start(0));
    EXPECT_TRUE(mux->Stop());
    EXPECT_TRUE(mux->Configure(context.get(), 0));
    EXPECT_TRUE(mux->Configure(context.get(), short(1), short(0)));
    QString version;
    EXPECT_TRUE(mux->GetVersion(version));
    EXPECT_EQ(version, "/0PA Switch version: 05");
    mux->Simulate(FALSE);
    EXPECT_TRUE(mux->Stop()); // answered: everything before it has arrived
    EXPECT_EQ(board.commands(), QStringList{"/8H"});
}

// A pod whose pass-through channel answers in pieces, as scripted.
class PiecewisePod : public StubQuibo {
public:
    BOOL OpenSerialChannel(int id, const char* name) override {
        return id == 100 && QByteArray(name) == "EZSERVO" ? TRUE : FALSE;
    }
    // A call with data is a command: it records the text, reloads the script and already returns
    // the first piece. A call without data is a poll and returns the next piece, so the mux has to
    // keep asking until the reply is whole.
    int SerialExchange(const char* send, int length, char* reply, int capacity) override {
        if (length > 0) {
            sent << QByteArray(send, length);
            capacities << capacity;
            pieces = script;
        } else {
            ++polls;
        }
        // With the pieces used up, a poll gives 0 bytes, as a silent pod does, or the same text
        // again and again to imitate a reply without end.
        if (pieces.isEmpty())
            return repeat.isEmpty() ? 0 : copy(repeat, reply, capacity);
        return copy(pieces.takeFirst(), reply, capacity);
    }
    static int copy(const QByteArray& piece, char* reply, int capacity) {
        const int n = std::min<int>(capacity, piece.size());
        memcpy(reply, piece.constData(), n);
        return n;
    }
    QList<QByteArray> script; // the pieces that follow each command
    QByteArray repeat;        // what every poll gives once the pieces are used up
    QList<QByteArray> pieces;
    QList<QByteArray> sent;
    QList<int> capacities;
    int polls = 0;
};

class PodNet : public StubHwNet {
public:
    CQuibo* GetHw(int i) override { return i == 0 ? &pod : nullptr; }
    PiecewisePod pod;
};

class PodApp : public CCfgApp {
public:
    explicit PodApp(StubHwNet* net) { m_pHwNet = net; }
};

TEST(CQOLMuxPod, ThePodExchangeCollectsPiecesUntilALineFeed) {
    QFile::remove(Profile::path());
    Profile::writeString("Hardware", "Hw", "okapo");
    auto* net = new PodNet;
    PodApp app(net);
    PiecewisePod& pod = net->pod;
    // The first piece begins with a NUL, hence the explicit lengths: a plain literal would end
    // there. The pieces join to one reply, of which all before the first '/' is dropped.
    pod.script = {QByteArray("\0xx/0", 5), QByteArray("PA Switch ver", 13), QByteArray("sion-1078\r\n", 11)};
    CQOLMux mux('8');
    ASSERT_TRUE(mux.Connect());
    EXPECT_EQ(mux.GetMode(), CQOLMux::ModePod);
    ASSERT_EQ(pod.sent.size(), 1);
    // The command is framed by 0xFF in front and a carriage return with line feed behind.
    EXPECT_EQ(pod.sent[0], QByteArray("\xFF/8V\r\n"));
    EXPECT_EQ(pod.capacities[0], 198);
    QString version;
    EXPECT_TRUE(mux.GetVersion(version));
    EXPECT_EQ(version, "/0PA Switch version-1078");
    EXPECT_EQ(mux.GetProjectID(), 1078);

    struct Case {
        const char* what;
        QList<QByteArray> script;
        QByteArray repeat;
        BOOL result;
        QString reply;
    };
    // Without a '/' the call fails but still hands back the text, less its line end. The endless
    // case repeats 51 bytes: three copies make 153, and 45 bytes of the fourth reach 198; the 50
    // letters before the first '/' are then dropped.
    const Case cases[] = {
        {"cut at the first '/'", {QByteArray("ab\0/0ok\r\n", 9)}, {}, TRUE, "/0ok"},
        {"no line feed: what came within the wait", {"zz/0"}, {}, TRUE, "/0"},
        {"no '/' at all", {"nothing\r\n"}, {}, FALSE, "nothing"},
        {"silent pod", {}, {}, FALSE, ""},
        {"a reply that never ends is cut at 198 bytes",
         {},
         QByteArray(50, 'a') + "/",
         TRUE,
         "/" + QString(50, 'a') + "/" + QString(50, 'a') + "/" + QString(45, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pod.script = c.script;
        pod.repeat = c.repeat;
        pod.polls = 0;
        QString reply;
        EXPECT_EQ(mux.SendCmdWithReply("/8H", reply), c.result);
        EXPECT_EQ(reply, c.reply);
    }
    EXPECT_GT(pod.polls, 0);
    QFile::remove(Profile::path());
}

} // namespace
