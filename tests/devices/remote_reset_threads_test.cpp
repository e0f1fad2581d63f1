// The remote key when the receiver goes away: a button held at the moment
// the receiver is pulled must not go on firing its command for ever.
#include <gtest/gtest.h>

#include "output_fixture.h"

namespace lv {
namespace {

using test::eventually;
using test::OutputThread;

constexpr std::initializer_list<uint8_t> heldKey = {1, 0x15, 3, 0, 0, 0, 0, 0, 0};

// The poller's read fails when the receiver is pulled: no release report
// will ever come, so the key is let go there and then.
TEST_F(OutputThread, PulledReceiverLetsGoOfTheHeldKey) {
    startPoller();
    const int receiver = simPlugReceiver();
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 1; }));
    simInjectReport(receiver, heldKey);
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 0x15; }));

    simUnplugDevice(receiver);   // no detection tick: the poller alone notices
    EXPECT_TRUE(eventually([] { return remoteKey.load() == 255; }));
    EXPECT_TRUE(eventually([] { return simOpenHandles() == 0; }));
}

// Detection finds the receiver gone before the poller noticed anything.
TEST_F(OutputThread, ReceiverFoundGoneLetsGoOfTheHeldKey) {
    const int receiver = simPlugReceiver();
    detectionTick();
    remoteKey = 0x15;   // held; the poller is not running
    simUnplugDevice(receiver);
    detectionTick();
    EXPECT_EQ(remotePresent.load(), 0);
    EXPECT_EQ(remoteKey.load(), 255);
}

}  // namespace
}  // namespace lv
