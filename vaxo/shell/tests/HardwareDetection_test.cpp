/*
 * Runs card and pod detection against made-up devices, USB counts and ping replies, then compares
 * the boxes shown, the profile values left behind and the restarts requested. The detection
 * reaches the outside through the callbacks in DetectionSeams, which the fixture fills and which
 * read its members at call time. A test therefore sets the profile, the devices and the answers
 * first, calls DetectCard or DetectPod, and reads the records afterwards. Table rows each get
 * their own profile file, so what one row writes cannot reach the next. The last test uses the
 * program's own callbacks with the restart replaced.
 */
#include "shell/HardwareDetection.h"
#include "shell/PingHost.h"

#include "testsupport/PrivateProfileTest.h"

#include "platform/StringTable.h"

#include <QSysInfo>

#include <map>
#include <optional>
#include <vector>

namespace {

// A question answered by the text it starts with.
struct Answer {
    QString startsWith;
    int answer;
};

class DetectionTest : public PrivateProfileTest {
protected:
    void SetUp() override {
        PrivateProfileTest::SetUp();
        // The first entry whose text fits wins, so a longer, more specific start must stand before
        // a general one. A box that fits no entry gets the default answer for its type.
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            for (const Answer& a : answers)
                if (c.text.startsWith(a.startsWith))
                    return a.answer;
            return messageBoxDefaultAnswer(c.type);
        });
        seams.appName = QStringLiteral("Vaxo");
        seams.computerName = QStringLiteral("bench-pc");
        seams.restart = [this] { ++restarts; };
        seams.listDevices = [this](int* devices, int capacity, int* count, int flag, int a, int b) -> BOOL {
            listFlags.push_back(flag);
            EXPECT_EQ(capacity, 9);
            EXPECT_EQ(a, 1);
            EXPECT_EQ(b, 1);
            // Without a value in cards the listing fails and leaves the count and the array
            // untouched, as on a machine without the card module. With a value, the numbers are
            // copied over; they have to fit the capacity of nine.
            if (!cards)
                return FALSE;
            *count = int(cards->size());
            for (size_t i = 0; i < cards->size(); ++i)
                devices[i] = (*cards)[i];
            return TRUE;
        };
        seams.usbCountPresent = [this] { return usbPods; };
        seams.ping = [this](const QString& host, int count, QString*) {
            EXPECT_EQ(count, 1);
            // Recorded before the answer is known, so repeated tries to a silent host count one by
            // one.
            pinged.push_back(host);
            // Only the presence of the host in the map matters, not the number stored with it.
            return answering.count(host) ? 1 : 0;
        };
    }
    // A null argument leaves its key as it is, which lets a test change the type and keep an
    // address written earlier.
    void configure(const char* type, const char* address) {
        if (type)
            Profile::writeString("Hardware", "Hw", type);
        if (address)
            Profile::writeString("Hw0", "Address", address);
    }
    // The string ids of the boxes shown, in order.
    std::vector<UINT> shown() const {
        static const UINT ids[] = {62518, 62519, 62520, 62521, 62522, 62523, 62530};
        std::vector<UINT> out;
        for (const MessageBoxCall& c : messageBoxCalls()) {
            UINT found = 0;
            int longest = 0;
            for (UINT id : ids) {
                // Fills in the program's name first, then cuts at the next percent sign, where a
                // value unknown here would follow.
                const QString head =
                    loadString(id).replace("%1", "Vaxo").replace("%s", "Vaxo").section('%', 0, 0);
                int same = 0;
                while (same < head.size() && same < c.text.size() && head[same] == c.text[same])
                    ++same;
                if (same == head.size() && same > longest) {
                    found = id;
                    longest = same;
                }
            }
            // Both detection results contain this phrase, so the start alone cannot separate them.
            // The words "but system currently" mark 62523, the wrongly configured case; without
            // them it is 62522.
            if (c.text.contains(" hardware detected (ID="))
                found = c.text.contains("but system currently") ? 62523 : 62522;
            // 1 is not among the ids, so an unknown box still takes its place in the order and
            // makes the comparison fail.
            out.push_back(found ? found : 1);
        }
        return out;
    }
    QString text(size_t i) const {
        const auto calls = messageBoxCalls();
        // A missing box gives an empty text, so the comparison in the test fails instead of
        // reading past the end.
        return i < calls.size() ? calls[i].text : QString();
    }

    DetectionSeams seams;
    std::vector<Answer> answers;
    // No value means that listing fails, which differs from a listing that succeeds.
    std::optional<std::vector<int>> cards;
    int usbPods = 0;
    std::map<QString, int> answering;
    std::vector<QString> pinged;
    std::vector<int> listFlags;
    int restarts = 0;
};

TEST_F(DetectionTest, DetectCardAsksAndWritesOnlyWhatChanges) {
    struct Case {
        const char* type;
        const char* address;
        std::optional<std::vector<int>> cards;
        // Yes to 62523 or 62521 writes the new address and leads to 62518, the restart question.
        // With address "2" and card 0, yes writes "0" and restarts once; no leaves "2" and 62518
        // is not shown.
        int answer; // to every question
        std::vector<UINT> boxes;
        QString hwAfter;
        QString addressAfter;
        int restarts;
    } cases[] = {
        // No hardware named: no reconfiguration question; one card 0 and an empty address (n = 0).
        {"*", "", std::vector<int>{0}, IDYES, {62522}, "*", "", 0},
        {"OKAPO", "", std::vector<int>{0}, IDNO, {62519, 62522}, "OKAPO", "", 0},
        {"OKAPO", "", std::vector<int>{0}, IDYES, {62519, 62522, 62518}, "MIREL", "", 1},
        {"MIREL", "2", std::vector<int>{0}, IDYES, {62523, 62518}, "MIREL", "0", 1},
        {"MIREL", "2", std::vector<int>{0}, IDNO, {62523}, "MIREL", "2", 0},
        {"MIREL", "2", std::vector<int>{0xFFFF}, IDYES, {62523, 62518}, "MIREL", "65535", 1},
        {"MIREL", "-1", std::nullopt, IDYES, {62520}, "MIREL", "-1", 0},
        {"MIREL", "BENCH-PC", std::nullopt, IDYES, {62520}, "MIREL", "BENCH-PC", 0},
        {"MIREL", "3", std::nullopt, IDYES, {62521, 62518}, "MIREL", "-1", 1},
        {"MIREL", "3", std::nullopt, IDNO, {62521}, "MIREL", "3", 0},
        // A card whose number equals the address, but the address is the computer's name: asked.
        {"MIREL", "bench-pc", std::vector<int>{0}, IDNO, {62523}, "MIREL", "bench-pc", 0},
        // Declining the restart keeps what was written.
        {"MIREL", "3", std::nullopt, IDYES, {62521, 62518}, "MIREL", "-1", 0},
    };
    // Names the profile file and also picks row 11, the last one, whose restart question gets a
    // no. A row inserted before it shifts that number.
    int index = 0;
    for (const Case& c : cases) {
        // Must come before configure(), which writes into whatever profile is current.
        Profile::setPath(dir.filePath(QStringLiteral("card%1.ini").arg(index)));
        configure(c.type, c.address);
        clearMessageBoxCalls();
        cards = c.cards;
        restarts = 0;
        listFlags.clear();
        // The restart question has its own entry in front, so row 11 can accept the new address
        // and still decline the restart.
        answers = {{"You need to close", index == 11 ? IDNO : c.answer}, {"", c.answer}};
        hwdetect::DetectCard(seams);
        EXPECT_EQ(shown(), c.boxes) << index;
        EXPECT_EQ(Profile::getString("Hardware", "Hw", "*"), c.hwAfter) << index;
        EXPECT_EQ(Profile::getString("Hw0", "Address"), c.addressAfter) << index;
        EXPECT_EQ(restarts, c.restarts) << index;
        EXPECT_EQ(listFlags, (std::vector<int>{1, 0})) << "listed twice, the second list counts";
        ++index;
    }
}

TEST_F(DetectionTest, DetectCardNamesTheDetectedAndTheCurrentIdAndWarnsOfADefaultNumber) {
    configure("MIREL", "2");
    cards = std::vector<int>{0};
    answers = {{"", IDNO}};
    hwdetect::DetectCard(seams);
    EXPECT_EQ(text(0), "Vaxo hardware detected (ID=0) but system currently not configured correctly (using "
                       "ID=2)\n\nDo you wish to configure system to use the detected hardware ?");
    clearMessageBoxCalls();
    // 0xFFFF appears as 65535 in the text and adds the warning about an assumed default number.
    cards = std::vector<int>{0xFFFF};
    hwdetect::DetectCard(seams);
    EXPECT_TRUE(text(0).startsWith("Vaxo hardware detected (ID=65535)"));
    EXPECT_TRUE(
        text(0).endsWith("\n\nWARNING:Hardware DeviceNumber not defined in registry - default assumed!"));
    clearMessageBoxCalls();
    // The null address keeps the "2" written at the start, and the final check finds it unchanged
    // after three declined detections.
    configure("OKAPO", nullptr);
    hwdetect::DetectCard(seams);
    EXPECT_TRUE(text(0).startsWith("System currently setup for non-Vaxo PCI hardware!"))
        << text(0).toStdString();
    // Nothing was written by declining: no file at all.
    EXPECT_EQ(Profile::getString("Hw0", "Address"), "2");
}

TEST_F(DetectionTest, DetectPodProbesTheAddressesInOrderAndFallsBackToUsb) {
    const QStringList hosts = hwdetect::podAddresses();
    ASSERT_EQ(hosts.size(), 3);
    struct Case {
        const char* type;
        const char* address;
        std::vector<int> answeringHosts; // indexes into hosts
        int usb;
        int answer;
        std::vector<UINT> boxes;
        QString hwAfter;
        QString addressAfter; // "#n": hosts[n]; "=": the computer's name
        int restarts;
        // A silent address costs three pings and the first reply ends the search: 1 for hosts[0],
        // 3 + 1 = 4 for hosts[1], 3 + 3 + 1 = 7 for hosts[2], and 9 when nobody answers.
        int pings;
    } cases[] = {
        // The first address answers while it is set and the type is the pod's: nothing to do.
        {"OKAPO", "#0", {0}, 0, IDYES, {62522}, "OKAPO", "#0", 0, 1},
        {"OKAPO", "-1", {1}, 0, IDYES, {62523, 62518}, "OKAPO", "#1", 1, 4},
        {"OKAPO", "-1", {1}, 0, IDNO, {62523}, "OKAPO", "-1", 0, 4},
        // The third address makes the type "POD"; a USB pod then wins over it.
        {"OKAPO", "-1", {2}, 0, IDYES, {62523, 62518}, "POD", "#2", 1, 7},
        {"OKAPO", "-1", {2}, 1, IDYES, {62523, 62518}, "OKAPO", "127.0.0.1", 1, 7},
        // Nothing found with the computer's name in another case: told, nothing written.
        {"OKAPO", "BENCH-PC", {}, 0, IDYES, {62520}, "OKAPO", "BENCH-PC", 0, 9},
        {"OKAPO", "10.1.1.1", {}, 0, IDYES, {62521, 62518}, "OKAPO", "=", 1, 9},
        {"OKAPO", "10.1.1.1", {}, 0, IDNO, {62521}, "OKAPO", "10.1.1.1", 0, 9},
        // Another hardware type: asked first; declining keeps the type.
        {"MIREL", "#0", {0}, 0, IDNO, {62530, 62522}, "MIREL", "#0", 0, 1},
        {"MIREL", "-1", {0}, 0, IDYES, {62530, 62523, 62518}, "OKAPO", "#0", 1, 1},
        {"*", "-1", {0}, 0, IDYES, {62523, 62518}, "OKAPO", "#0", 1, 1},
    };
    // Turns the table's short forms into real addresses, so the rows hold even if the default
    // addresses change. It serves both the address written first and the one expected afterwards.
    auto resolve = [&](const QString& a) {
        if (a.startsWith('#'))
            return hosts[a.mid(1).toInt()];
        if (a == "=")
            return seams.computerName;
        return a;
    };
    int index = 0;
    for (const Case& c : cases) {
        Profile::setPath(dir.filePath(QStringLiteral("pod%1.ini").arg(index)));
        // The temporary byte array lives until the call ends, so the pointer stays valid while
        // configure() uses it.
        configure(c.type, resolve(QString::fromLatin1(c.address)).toLatin1().constData());
        clearMessageBoxCalls();
        // Hosts that answered in the row before must go, or the search would stop too early.
        answering.clear();
        for (int h : c.answeringHosts)
            answering[hosts[h]] = 1;
        usbPods = c.usb;
        pinged.clear();
        restarts = 0;
        answers = {{"", c.answer}};
        hwdetect::DetectPod(seams);
        EXPECT_EQ(shown(), c.boxes) << index;
        EXPECT_EQ(Profile::getString("Hardware", "Hw", "*"), c.hwAfter) << index;
        EXPECT_EQ(Profile::getString("Hw0", "Address"), resolve(c.addressAfter)) << index;
        EXPECT_EQ(restarts, c.restarts) << index;
        EXPECT_EQ(int(pinged.size()), c.pings) << index << ": three tries for each silent address";
        ++index;
    }
}

TEST_F(DetectionTest, ThePodAddressesAreProfileKeysWithDefaults) {
    const QStringList defaults = hwdetect::podAddresses();
    EXPECT_EQ(defaults, (QStringList{"192.168.1.200", "192.168.0.200", "169.254.1.200"}));
    // The keys count from 1 and the list from 0, so PodAddress2 replaces entry 1. The blanks
    // around the value are cut off.
    Profile::writeString("Hardware", "PodAddress2", " 127.0.0.1 ");
    EXPECT_EQ(hwdetect::podAddresses()[1], "127.0.0.1");
    answering["127.0.0.1"] = 1;
    configure("OKAPO", "-1");
    answers = {{"", IDNO}};
    hwdetect::DetectPod(seams);
    // Three tries for the silent first address, then one for the second, which answers; the third
    // is not reached.
    EXPECT_EQ(pinged, (std::vector<QString>{defaults[0], defaults[0], defaults[0], "127.0.0.1"}));
    EXPECT_EQ(text(0), "Vaxo hardware detected (ID=127.0.0.1) but system currently not configured correctly "
                       "(using ID=-1)\n\nDo you wish to configure system to use the detected hardware ?");
}

TEST_F(DetectionTest, TheProgramsOwnSeamsFindThePodOnTheLoopBackAndNoCardWithoutItsModule) {
    DetectionSeams system = hwdetect::systemSeams();
    int restarted = 0;
    // Replaced so that the test program itself is not restarted. The count is expected to stay 0,
    // since nothing has to be reconfigured here.
    system.restart = [&] { ++restarted; };
    system.appName = QStringLiteral("Vaxo");
    // Without a card module and with the address "-1": already set up for simulation.
    configure("MIREL", "-1");
    hwdetect::DetectCard(system);
    EXPECT_EQ(shown(), std::vector<UINT>{62520});

    // Pod detection needs a working echo socket. The card part above has been checked by then and
    // does not depend on one.
    if (!systemEchoChannel()->open())
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens for this user";
    clearMessageBoxCalls();
    // Set as the first address, so the loop-back is tried before the others. It also equals the
    // configured address, and the type is "OKAPO", so detection reports the set-up as correct and
    // asks nothing.
    Profile::writeString("Hardware", "PodAddress1", "127.0.0.1");
    configure("OKAPO", "127.0.0.1");
    hwdetect::DetectPod(system);
    EXPECT_EQ(shown(), std::vector<UINT>{62522});
    EXPECT_EQ(text(0), "Vaxo hardware detected (ID=127.0.0.1) and system already correctly configured");
    EXPECT_EQ(restarted, 0);
}

} // namespace
