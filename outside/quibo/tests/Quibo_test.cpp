/*
 * Tests plug-in loading, the device enumerators registered with CHwNet, and QuiboEvent. The
 * plug-in tests bind a factory by its export name, create the object through it and delete it
 * themselves. The enumerator tests register local fakes, compare the summed counts and joined
 * lists, and take the fakes out again before they go out of scope.
 */
#include "CHwNet.h"
#include "CMotor.h"
#include "QuiboEvent.h"

#include "platform/PluginLoader.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The hardware object belongs to the network and goes with it, so only the network is deleted. The
// data event and error checks reach the CQuibo defaults, because the stub does not override those
// two.
TEST(QuiboPlugins, TheTestNetworkLoadsThroughItsExport) {
    QString error;
    auto create = PluginLoader::loadFunction<CreateHwNetFn>("QUIBOTEST_HWNET", "CreateHwNet", &error);
    ASSERT_NE(create, nullptr) << error.toStdString();
    CHwNet* net = create();
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(net->Init(0));
    CQuibo* hw = net->GetHw(0);
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(net->GetHw(1), nullptr);
    EXPECT_FALSE(hw->IsBusy());
    EXPECT_TRUE(hw->PowerDown());
    EXPECT_TRUE(hw->IsBusy());
    // The trace starts filled so that the test can tell a cleared trace from one left untouched by
    // the failed read.
    QuiboTrace trace{1, 2, 3};
    EXPECT_FALSE(hw->ReadAscan(0, trace));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(hw->GetDataEvent(), nullptr);
    EXPECT_EQ(hw->GetError(), 0);
    delete net;
}

TEST(QuiboPlugins, MotorsLoadAndAnswerTheirInit) {
    auto good = PluginLoader::loadFunction<CreateMtrObjFn>("quibotest_motor", "CreateMtrObj");
    auto bad = PluginLoader::loadFunction<CreateMtrObjFn>("QuiboTest_BadMotor", "CreateMtrObj");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(bad, nullptr);
    CMotor* m = good();
    EXPECT_TRUE(m->Init());
    // The test motor stores the target at once, so the position can be read back without waiting.
    // Its axes run from 0 to 7, which makes 8 the first one refused.
    EXPECT_TRUE(m->Goto(1, 250));
    LONG counts = 0;
    EXPECT_TRUE(m->GetPosition(1, &counts));
    EXPECT_EQ(counts, 250);
    EXPECT_FALSE(m->GetPosition(8, &counts));
    delete m;
    CMotor* failing = bad();
    // A failed Init still leaves an object that the caller must delete.
    EXPECT_FALSE(failing->Init());
    delete failing;
}

TEST(QuiboPlugins, AModuleWithoutTheExportBindsNothing) {
    EXPECT_NE(PluginLoader::load("QUIBOTEST_NOEXPORT"), nullptr);
    EXPECT_EQ(PluginLoader::loadExport("QUIBOTEST_NOEXPORT", "CreateHwNet"), nullptr);
    EXPECT_EQ(PluginLoader::loadExport("QUIBOTEST_NOEXPORT", "CreateMtrObj"), nullptr);
}

// Reports a fixed number of devices with consecutive ids from first. It writes no more than
// capacity entries but reports the full listed number, which lets a test check that CHwNet limits
// the count.
struct FakeEnumerator : HwDeviceEnumerator {
    FakeEnumerator(int present, int listed, int first) : present(present), listed(listed), first(first) {}
    int VaxoCountPresent() override { return present; }
    BOOL VaxoListDevices(int* devices, int capacity, int* count, int, int, int) override {
        for (int i = 0; i < capacity && i < listed; ++i)
            devices[i] = first + i;
        *count = listed; // may be more than there is room for: the count is bounded
        return listed > 0 ? TRUE : FALSE;
    }
    int USBCountPresent(const char*) override { return 1; }
    int present, listed, first;
};

TEST(QuiboDevices, WithoutAnEnumeratorThereIsNoDevice) {
    int devices[9] = {};
    // Starting at -1 shows that the count is written even when no device is found.
    int count = -1;
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 0);
    EXPECT_FALSE(CHwNet::VaxoListDevices(devices, 9, &count, 1, 1, 1));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(CHwNet::USBCountPresent(), 0);

    FakeEnumerator e(2, 20, 100);
    CHwNet::AddDeviceEnumerator(&e);
    CHwNet::AddDeviceEnumerator(&e); // once only
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 2);
    EXPECT_TRUE(CHwNet::VaxoListDevices(devices, 9, &count, 0, 1, 1));
    // The fake claims 20 devices, but only 9 fit in the array.
    EXPECT_EQ(count, 9);
    EXPECT_EQ(devices[0], 100);
    EXPECT_EQ(CHwNet::USBCountPresent(), 1);
    // One removal is enough after two additions, because the second addition was ignored. The fake
    // is a local object, so it must not stay registered after the test.
    CHwNet::RemoveDeviceEnumerator(&e);
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 0);
}

TEST(QuiboDevices, EveryEnumeratorCountsAndListsItsOwn) {
    FakeEnumerator none(0, 0, 1), card(1, 1, 0), pods(2, 2, 10);
    for (FakeEnumerator* e : {&none, &card, &pods})
        CHwNet::AddDeviceEnumerator(e);
    int devices[9] = {};
    int count = 0;
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 3);
    EXPECT_EQ(CHwNet::USBCountPresent(), 3);
    // The empty enumerator returns FALSE, yet the joined call succeeds: card gives 0 and pods
    // gives 10 and 11, in order of registration.
    EXPECT_TRUE(CHwNet::VaxoListDevices(devices, 9, &count, 0, 0, 0));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(devices[0], 0);
    EXPECT_EQ(devices[1], 10);
    EXPECT_EQ(devices[2], 11);
    EXPECT_TRUE(CHwNet::VaxoListDevices(devices, 2, &count, 0, 0, 0));
    EXPECT_EQ(count, 2) << "the lists are joined within the room given";
    CHwNet::RemoveDeviceEnumerator(&card);
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 2);
    for (FakeEnumerator* e : {&none, &pods})
        CHwNet::RemoveDeviceEnumerator(e);
}

TEST(QuiboEvent, WaitsUntilSetAndResetsItself) {
    QuiboEvent ev;
    EXPECT_FALSE(ev.wait(0));
    ev.set();
    // The successful wait uses up the signal, so the next one fails.
    EXPECT_TRUE(ev.wait(0));
    EXPECT_FALSE(ev.wait(0));
    std::thread t([&] { ev.set(); });
    // A wait of -1 has no time limit. It does not matter whether the thread sets the event before
    // or after the wait begins, as the signal is kept until a wait takes it.
    EXPECT_TRUE(ev.wait(-1));
    t.join();
    ev.set();
    ev.reset();
    EXPECT_FALSE(ev.wait(0));
}

} // namespace
