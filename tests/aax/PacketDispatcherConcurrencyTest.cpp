#include "StandInEffect.h"

#include "aax/host/AAX_VController.h"
#include "aax/parameters/AAX_CPacketDispatcher.h"
#include "aax/testhost/FakeHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using aaxtest::FakeHost;

// The host confirms values on one thread (the value is stored, its packets
// marked) while it asks for packets on another; meanwhile a third registers
// more packets for the same parameter. Once all stop, the last post of each
// port carries the last value.
TEST(PacketDispatcherConcurrency, ConfirmationsAndDispatchesOnDifferentThreads)
{
    FakeHost host;
    AAX_VController controller(host.unknown());
    StandInEffect effect;
    auto* gain = new TypedParameter("gain", 0.0f);
    effect.parameters.AddParameter(gain);
    AAX_CPacketDispatcher dispatcher;
    dispatcher.Attach(&controller, &effect);
    using SingleValue = AAX_CPacketHandler<AAX_CPacketDispatcher>;
    const SingleValue singleValue(&dispatcher, &AAX_CPacketDispatcher::GenerateSingleValuePacket);
    dispatcher.RegisterPacket("gain", 3, singleValue);

    constexpr int confirmations = 2000;
    constexpr uint32_t extraPorts = 20;
    std::atomic<bool> confirming{true};

    std::thread registering(
        [&]
        {
            for (uint32_t port = 10; port < 10 + extraPorts; ++port)
                dispatcher.RegisterPacket("gain", port, singleValue);
        });
    std::thread confirmingThread(
        [&]
        {
            for (int i = 1; i <= confirmations; ++i)
            {
                gain->UpdateNormalizedValue(static_cast<double>(i) / confirmations);
                dispatcher.SetDirty("gain");
            }
            confirming.store(false, std::memory_order_release);
        });
    // Only this thread posts, so only it writes the host's log.
    while (confirming.load(std::memory_order_acquire))
        EXPECT_EQ(dispatcher.Dispatch(), 0);
    registering.join();
    confirmingThread.join();
    dispatcher.SetDirty("gain");
    EXPECT_EQ(dispatcher.Dispatch(), 0);

    std::map<std::string, std::string> lastPerPort;
    for (const std::string& call : host.log())
    {
        ASSERT_EQ(call.rfind("Controller#1.10(", 0), 0u) << call;
        const std::string arguments = call.substr(16);
        lastPerPort[arguments.substr(0, arguments.find(','))] = arguments;
    }
    EXPECT_EQ(lastPerPort.size(), 1 + extraPorts);
    for (const auto& [port, arguments] : lastPerPort)
        EXPECT_EQ(arguments, port + ", [00 00 80 3F], 4)") << "1.0 last";
}
