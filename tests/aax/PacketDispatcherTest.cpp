/*
 * Tests AAX_CPacketDispatcher, which holds one packet per port, marks packets dirty by parameter
 * identifier, and on Dispatch fills each dirty packet through a registered handler. It then posts
 * the packet to the host as controller operation 10, logged as Controller#1.10(port, payload
 * bytes, size). The Dispatching fixture connects a dispatcher to a fake host's controller and a
 * StandInEffect, and RecordingHandler shows which registration filled a packet. Registration alone
 * marks a packet dirty, so the first Dispatch after it posts; after that only SetDirty, called
 * directly or through confirm, causes another post.
 */
#include "AAXTestSupport.h"
#include "StandInEffect.h"

#include "aax/host/AAX_VController.h"
#include "aax/parameters/AAX_CPacketDispatcher.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;

namespace
{
using SingleValue = AAX_CPacketHandler<AAX_CPacketDispatcher>;

// A dispatcher attached to a fake host's controller and a stand-in effect.
struct Dispatching
{
    // Declared before controller, whose initializer calls host.unknown(); members are built in
    // declaration order.
    FakeHost host;
    AAX_VController controller{host.unknown()};
    StandInEffect effect;
    AAX_CPacketDispatcher dispatcher;

    Dispatching() { dispatcher.Attach(&controller, &effect); }

    // Returns the parameter so a case can change its fields after adding it.
    TypedParameter& add(const char* identifier, float value = 0.0f)
    {
        auto* parameter = new TypedParameter(identifier, value);
        effect.parameters.AddParameter(parameter);
        return *parameter;
    }
    // Uses GenerateSingleValuePacket, which writes the parameter's current value as the payload.
    void registerValue(const char* identifier, uint32_t port)
    {
        dispatcher.RegisterPacket(
            identifier, port, SingleValue(&dispatcher, &AAX_CPacketDispatcher::GenerateSingleValuePacket));
    }
    // The host's confirmation of a value, as the effect passes it on.
    void confirm(const char* identifier, double normalized)
    {
        effect.parameters.GetParameterByID(identifier)->UpdateNormalizedValue(normalized);
        dispatcher.SetDirty(identifier);
    }
    // Takes the log, so each check sees only the calls made since the previous one.
    std::vector<std::string> posted() { return host.takeLog(); }
};

// Records which registration filled its packet, and fills it with one byte.
class RecordingHandler final : public AAX_IPacketHandler
{
public:
    RecordingHandler(std::vector<std::string>& invoked, uint8_t byte, AAX_ResultCode result = AAX_SUCCESS)
        : mInvoked(invoked)
        , mByte(byte)
        , mResult(result)
    {
    }
    // Registrations pass temporaries, so the dispatcher keeps copies made here. Each copy shares
    // the same mInvoked vector, so its calls reach the test.
    AAX_IPacketHandler* Duplicate() const override { return new RecordingHandler(*this); }
    AAX_ResultCode Invoke(const char* identifier, AAX_CPacket& packet) const override
    {
        mInvoked.emplace_back(identifier);
        // A one-byte payload, logged for example as [0A] with size 1.
        packet.SetPayload(mByte);
        return mResult;
    }

private:
    std::vector<std::string>& mInvoked;
    uint8_t mByte;
    AAX_ResultCode mResult;
};
} // namespace

TEST(PacketDispatcher, PostsEachPacketOnceAfterRegistrationAndOncePerChange)
{
    Dispatching d;
    EXPECT_EQ(d.dispatcher.Dispatch(), 0) << "nothing registered";
    d.add("gain", 0.5f);
    d.add("tone", 0.0f);
    d.registerValue("gain", 3);
    // Drops whatever setup logged, so the checks below see only posts.
    d.host.takeLog();
    // From here on the host answers operation 10 with 7, which Dispatch passes back.
    d.host.answer("Controller", 10, 7);

    EXPECT_EQ(d.dispatcher.Dispatch(), 7) << "the post's result";
    // 0.5f as little-endian IEEE 754 is 00 00 00 3F, four bytes.
    EXPECT_EQ(d.posted(), std::vector<std::string>{"Controller#1.10(3, [00 00 00 3F], 4)"});
    EXPECT_EQ(d.dispatcher.Dispatch(), 0);
    EXPECT_TRUE(d.posted().empty());

    d.confirm("gain", 1.0);
    // Marking an identifier that is already marked still yields a single post; 1.0f is 00 00 80
    // 3F.
    d.dispatcher.SetDirty("gain");
    EXPECT_EQ(d.dispatcher.Dispatch(), 7);
    EXPECT_EQ(d.posted(), std::vector<std::string>{"Controller#1.10(3, [00 00 80 3F], 4)"});

    d.confirm("tone", 1.0);
    // An identifier with no registration is accepted with 0. "tone" was confirmed but has no
    // packet either, so nothing is posted.
    EXPECT_EQ(d.dispatcher.SetDirty("unknown"), 0);
    EXPECT_EQ(d.dispatcher.Dispatch(), 0);
    EXPECT_TRUE(d.posted().empty()) << "nothing registered under those";
}

TEST(PacketDispatcher, ASharedPacketIsFilledByTheFirstRegistrationInIdentifierOrder)
{
    Dispatching d;
    std::vector<std::string> invoked;
    d.dispatcher.RegisterPacket("b", 5, RecordingHandler(invoked, 0xB));
    // Port 5 is registered under "b" first, yet "a" fills it, because the identifier's order
    // decides, not the registration's.
    d.dispatcher.RegisterPacket("a", 5, RecordingHandler(invoked, 0xA));
    d.dispatcher.RegisterPacket("a", 6, RecordingHandler(invoked, 0x6));
    d.dispatcher.RegisterPacket("a", 1, RecordingHandler(invoked, 0x1));
    d.host.takeLog();

    d.dispatcher.Dispatch();
    // b's handler never ran, since "a" fills port 5.
    EXPECT_EQ(invoked, (std::vector<std::string>{"a", "a", "a"})) << "registration order within a";
    EXPECT_EQ(d.posted(),
              (std::vector<std::string>{"Controller#1.10(5, [0A], 1)", "Controller#1.10(6, [06], 1)",
                                        "Controller#1.10(1, [01], 1)"}));

    invoked.clear();
    // Marking "b" dirties the shared port 5, which is still filled by a's handler.
    d.dispatcher.SetDirty("b");
    d.dispatcher.Dispatch();
    EXPECT_EQ(invoked, std::vector<std::string>{"a"});
    EXPECT_EQ(d.posted(), std::vector<std::string>{"Controller#1.10(5, [0A], 1)"});
}

TEST(PacketDispatcher, FailuresCleanThePacketAllTheSame)
{
    Dispatching d;
    std::vector<std::string> invoked;
    // The handler refuses with -20004, so port 2 is not posted. The unknown identifier then fails
    // inside GenerateSingleValuePacket, so port 3 is not posted either.
    d.dispatcher.RegisterPacket("refused", 2, RecordingHandler(invoked, 1, -20004));
    d.registerValue("unknown", 3);
    d.add("gain", 0.5f);
    d.registerValue("gain", 4);
    d.host.takeLog();
    d.host.answer("Controller", 10, -20021);

    // Only the gain post reaches the host, and the host's -20021 is what Dispatch returns; the
    // handler failures do not replace it.
    EXPECT_EQ(d.dispatcher.Dispatch(), -20021) << "a failed post is returned";
    EXPECT_EQ(d.posted(), std::vector<std::string>{"Controller#1.10(4, [00 00 00 3F], 4)"});
    EXPECT_EQ(d.dispatcher.Dispatch(), 0);
    // All three packets were cleared despite failing, so the second Dispatch invokes no handler.
    EXPECT_EQ(invoked, std::vector<std::string>{"refused"}) << "not retried";
    EXPECT_TRUE(d.posted().empty());

    // Without a controller nothing can be posted.
    AAX_CPacketDispatcher unattached;
    unattached.RegisterPacket("x", 1, RecordingHandler(invoked, 1));
    // With no controller the first Dispatch returns -20004, yet the packet is still cleared, so
    // the next Dispatch returns 0.
    EXPECT_EQ(unattached.Dispatch(), -20004);
    EXPECT_EQ(unattached.Dispatch(), 0);
}

TEST(PacketDispatcher, SingleValuePacketTakesTheFirstTypeTheParameterHas)
{
    struct Case
    {
        const char* name;
        std::function<void(TypedParameter&)> prepare;
        AAX_ResultCode result;
        std::vector<uint8_t> payload;
    };
    // The cases trace the precedence: bool over float, float over int32, int32 over double. A bool
    // takes four bytes, and 0.75f is 00 00 40 3F.
    const Case cases[] = {
        {"bool on", [](TypedParameter& p) { p.flag = true; }, 0, {1, 0, 0, 0}},
        {"bool off", [](TypedParameter& p) { p.flag = false; }, 0, {0, 0, 0, 0}},
        {"float", [](TypedParameter&) {}, 0, {0x00, 0x00, 0x40, 0x3F}},
        {"int32 before double",
         [](TypedParameter& p)
         {
             // With the float gone, int32 -2 (FE FF FF FF) wins over the double.
             p.hasFloat = false;
             p.integer = -2;
             p.number = 1.0;
         },
         0,
         {0xFE, 0xFF, 0xFF, 0xFF}},
        {"double",
         [](TypedParameter& p)
         {
             p.hasFloat = false;
             p.number = 1.0;
         },
         0,
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"no value", [](TypedParameter& p) { p.hasFloat = false; }, -20004, {0xEE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dispatching d;
        c.prepare(d.add("value", 0.75f));
        AAX_CPacket packet(9);
        // Pre-filling 0xEE shows that a failure leaves the payload as it was.
        packet.SetPayload(uint8_t{0xEE});
        EXPECT_EQ(d.dispatcher.GenerateSingleValuePacket("value", packet), c.result);
        EXPECT_EQ(packet.Size(), c.payload.size());
        EXPECT_EQ(std::vector<uint8_t>(packet.Data(), packet.Data() + packet.Size()), c.payload);
    }

    Dispatching d;
    AAX_CPacket packet(9);
    // An identifier with no parameter fails with the same -20004 as a parameter without a value.
    EXPECT_EQ(d.dispatcher.GenerateSingleValuePacket("absent", packet), -20004);
    d.add("wide").number = 2.0;
    d.add("narrow", 1.0f);
    d.dispatcher.GenerateSingleValuePacket("wide", packet);
    d.dispatcher.GenerateSingleValuePacket("narrow", packet);
    // The same packet first held eight bytes, then must shrink to exactly four rather than keep
    // its old size.
    EXPECT_EQ(packet.Size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(packet.Data(), packet.Data() + packet.Size()),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}))
        << "8 bytes before, exactly 4 after";
}

TEST(PacketDispatcher, HandlerMayCallBackIntoTheDispatcher)
{
    // A worker whose packet callbacks mark and register again while the
    // dispatch holds the lock.
    struct Worker
    {
        AAX_CPacketDispatcher* dispatcher;
        std::vector<std::string> calls;

        // Marks another identifier while Dispatch is running; the posts below show that this mark
        // is picked up within the same Dispatch.
        AAX_ResultCode withIdentifier(const char* identifier, AAX_CPacket& packet)
        {
            calls.push_back(std::string("identifier ") + identifier);
            dispatcher->SetDirty("later");
            packet.SetPayload(uint8_t{1});
            return AAX_SUCCESS;
        }
        AAX_ResultCode packetOnly(AAX_CPacket& packet)
        {
            calls.emplace_back("packet");
            packet.SetPayload(uint8_t{2});
            return AAX_SUCCESS;
        }
    };
    Dispatching d;
    Worker worker{&d.dispatcher, {}};
    d.dispatcher.RegisterPacket("early", 1, AAX_CPacketHandler<Worker>(&worker, &Worker::withIdentifier));
    d.dispatcher.RegisterPacket("later", 2, AAX_CPacketHandler<Worker>(&worker, &Worker::packetOnly));
    // An empty callback: the packet is dirty after registration but is never posted.
    d.dispatcher.RegisterPacket(
        "none", 3, AAX_CPacketHandler<Worker>(&worker, AAX_CPacketHandler<Worker>::PacketCallback{}));
    d.host.takeLog();

    EXPECT_EQ(d.dispatcher.Dispatch(), 0);
    d.dispatcher.SetDirty("early");
    // Only "early" is marked, yet this Dispatch also posts port 2, because early's handler marked
    // "later" during it.
    EXPECT_EQ(d.dispatcher.Dispatch(), 0);
    EXPECT_EQ(worker.calls,
              (std::vector<std::string>{"identifier early", "packet", "identifier early", "packet"}));
    EXPECT_EQ(d.posted(),
              (std::vector<std::string>{"Controller#1.10(1, [01], 1)", "Controller#1.10(2, [02], 1)",
                                        "Controller#1.10(1, [01], 1)", "Controller#1.10(2, [02], 1)"}))
        << "a handler without callback posts nothing";
}
