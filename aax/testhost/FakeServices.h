#pragma once

#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_ProcessContract.h"
#include "aax/testhost/FakeHost.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The fake host's run-time services. Every operation records its call; those
// that write out-values write fixed, plausible ones.
namespace aaxtest
{
// An object that hands out the host's services.
class FakeServiceProvider : public FakeInterface<IACFUnknown>
{
public:
    FakeServiceProvider(FakeHost& host, std::string kind);
};

// The object given to the entry points and to an instance's initialisation.
class FakeRoot final : public FakeServiceProvider
{
public:
    explicit FakeRoot(FakeHost& host);
};

// The host controller given to an instance's GUI: the host's services, and the
// instance's effect-parameters component for the effect-parameters identifiers.
class FakeInstanceController final : public FakeServiceProvider
{
public:
    FakeInstanceController(FakeHost& host, IACFUnknown* effectParameters);

    ACFResult QueryInterface(const ACFIdentifier& iid, void** out) override;

private:
    IACFUnknown* mEffectParameters;
};

class FakeComponentFactory final : public FakeInterface<IACFComponentFactory>
{
public:
    explicit FakeComponentFactory(FakeHost& host);

    ACFResult CreateInstance(const ACFIdentifier& classID, IACFUnknown* outer, const ACFIdentifier& iid,
                             void** out) override;
};

class FakeHostServices final : public FakeInterface<AAX_IACFHostServices_V3>
{
public:
    explicit FakeHostServices(FakeHost& host);

    AAX_ResultCode Operation1() override { return record(1); }
    AAX_ResultCode Trace(int32_t priority, const char* message) override
    {
        return record(2, priority, message);
    }
    AAX_ResultCode Operation3() override { return record(3); }
    AAX_ResultCode HandleAssertionFailure(const char* sourcePath, int32_t line, const char* condition,
                                          int32_t flags) override
    {
        return record(4, sourcePath, line, condition, flags);
    }
};

class FakeAutomationDelegate final : public FakeInterface<AAX_IACFAutomationDelegate>
{
public:
    explicit FakeAutomationDelegate(FakeHost& host);

    AAX_ResultCode RegisterParameter(const char* id) override { return record(1, id); }
    AAX_ResultCode UnregisterParameter(const char* id) override { return record(2, id); }
    // Kept until the host takes them, to confirm them as a host does.
    AAX_ResultCode PostSetValueRequest(const char* id, double value) override;
    AAX_ResultCode PostCurrentValue(const char* id, double value) override { return record(4, id, value); }
    AAX_ResultCode PostTouchRequest(const char* id) override { return record(5, id); }
    AAX_ResultCode PostReleaseRequest(const char* id) override { return record(6, id); }
    AAX_ResultCode Operation7() override { return record(7); }

    // The value requests so far, oldest first, which then start again empty.
    std::vector<std::pair<std::string, double>> takeRequests();

    // Called with each value request once it is kept, on the thread that made
    // it, as by a host that calls back into the plug-in from there. Set it
    // while no other thread calls the delegate.
    std::function<void(const std::string& id, double value)> onSetValueRequest;

private:
    std::mutex mRequestsLock;
    std::vector<std::pair<std::string, double>> mRequests;
};

class FakeController final : public FakeInterface<AAX_IACFController_V3>
{
public:
    explicit FakeController(FakeHost& host);

    float sampleRate = 48000.0f;
    int32_t inputLayout = AAX_ChannelLayoutStereo;
    int32_t outputLayout = AAX_ChannelLayoutStereo;
    // The latency the plug-in reported last; -1 before it reports one.
    std::atomic<int32_t> latency{-1};

    // The bytes last posted to a port, empty when nothing was.
    std::vector<uint8_t> packet(uint32_t port) const;

    AAX_ResultCode Operation1() override { return record(1); }
    AAX_ResultCode GetSampleRate(float* rate) override;
    AAX_ResultCode GetInputChannelLayout(int32_t* layout) override;
    AAX_ResultCode GetOutputChannelLayout(int32_t* layout) override;
    AAX_ResultCode Operation5() override { return record(5); }
    AAX_ResultCode Operation6() override { return record(6); }
    AAX_ResultCode Operation7() override { return record(7); }
    AAX_ResultCode SetSignalLatency(int32_t samples) override;
    AAX_ResultCode Operation9() override { return record(9); }
    // The payload is logged as its bytes, as in [01 00 00 00].
    AAX_ResultCode PostPacket(uint32_t field, const void* data, uint32_t size) override;
    AAX_ResultCode Operation11() override { return record(11); }
    AAX_ResultCode Operation12() override { return record(12); }
    AAX_ResultCode Operation13() override { return record(13); }
    AAX_ResultCode Operation14() override { return record(14); }
    AAX_ResultCode Operation15() override { return record(15); }
    AAX_ResultCode Operation16() override { return record(16); }
    AAX_ResultCode Operation17() override { return record(17); }
    // The data of notifications is logged as text (parameter identifiers).
    AAX_ResultCode SendNotification(uint32_t type, const void* data, uint32_t size) override;
    AAX_ResultCode Operation19() override { return record(19); }
    AAX_ResultCode Operation20(int64_t* destination) override { return record(20, Out{destination}); }
    AAX_ResultCode Operation21() override { return record(21); }
    AAX_ResultCode Operation22() override { return record(22); }
    AAX_ResultCode GetInstanceFlag(bool* flag) override { return record(23, Out{flag}); }

private:
    mutable std::mutex mPacketsLock;
    std::map<uint32_t, std::vector<uint8_t>> mPackets;
};

// Hands each copy the table it is given unchanged.
class FakePageTableController final : public FakeInterface<AAX_IACFPageTableController_V2>
{
public:
    explicit FakePageTableController(FakeHost& host);

    AAX_ResultCode CopyPageTable1(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                  IACFUnknown* table) override
    {
        return record(1, a, b, c, d, e, table);
    }
    AAX_ResultCode CopyPageTable2(const void* a, const void* b, uint32_t c, uint32_t d,
                                  IACFUnknown* table) override
    {
        return record(2, a, b, c, d, table);
    }
    AAX_ResultCode CopyPageTable3(const void* a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                  uint32_t g, IACFUnknown* table) override
    {
        return record(3, a, b, c, d, e, f, g, table);
    }
    AAX_ResultCode CopyPageTable4(const void* a, uint32_t b, const void* c, uint32_t d, uint32_t e,
                                  IACFUnknown* table) override
    {
        return record(4, a, b, c, d, e, table);
    }
};

// Versions 1 to 5 of the transport; version 6 is FakeTransportV6.
class FakeTransport final : public FakeInterface<AAX_IACFTransport_V5>
{
public:
    explicit FakeTransport(FakeHost& host);

    AAX_ResultCode GetTempo(double* bpm) override { return record(1, Out{bpm}); }
    AAX_ResultCode GetMeter(int32_t* numerator, int32_t* denominator) override
    {
        return record(2, Out{numerator}, Out{denominator});
    }
    AAX_ResultCode IsPlaying(bool* playing) override { return record(3, Out{playing}); }
    AAX_ResultCode GetTickPosition(int64_t* ticks) override { return record(4, Out{ticks}); }
    AAX_ResultCode GetLoop(bool* looping, int64_t* start, int64_t* end) override
    {
        return record(5, Out{looping}, Out{start}, Out{end});
    }
    AAX_ResultCode GetSamplePosition(int64_t* position) override { return record(6, Out{position}); }
    AAX_ResultCode GetTickPositionOfSample(int64_t* ticks, int64_t position) override
    {
        return record(7, Out{ticks}, position);
    }
    AAX_ResultCode GetBarAndBeat(int32_t* bar, int32_t* beat, int64_t* ticks, int64_t position) override
    {
        return record(8, Out{bar}, Out{beat}, Out{ticks}, position);
    }
    AAX_ResultCode Operation9() override { return record(9); }
    AAX_ResultCode Operation10() override { return record(10); }
    AAX_ResultCode GetStoppedPosition(int64_t* position) override { return record(11, Out{position}); }
    AAX_ResultCode GetTimecode(int32_t* frameRate, int64_t* offset) override
    {
        return record(12, Out{frameRate}, Out{offset});
    }
    AAX_ResultCode Operation13() override { return record(13); }
    AAX_ResultCode Operation14() override { return record(14); }
    AAX_ResultCode GetTimecodeV3(int32_t* frameRate, int64_t* offset) override
    {
        return record(15, Out{frameRate}, Out{offset});
    }
    AAX_ResultCode Operation16() override { return record(16); }
    AAX_ResultCode Operation17() override { return record(17); }
};

class FakeTransportV6 final : public FakeInterface<AAX_IACFTransport_V6>
{
public:
    explicit FakeTransportV6(FakeHost& host);

    AAX_ResultCode Operation1() override { return record(1); }
    AAX_ResultCode Operation2() override { return record(2); }
};

// A native window (type 3) unless told otherwise.
class FakeViewContainer final : public FakeInterface<AAX_IACFViewContainer_V3>
{
public:
    explicit FakeViewContainer(FakeHost& host);

    int32_t type = 3;
    void* nativeView = nullptr;

    int32_t GetType() override;
    void* GetNativeView() override;
    AAX_ResultCode GetModifiers(uint32_t* modifiers) override { return record(3, Out{modifiers}); }
    // The size is logged as "vertical x horizontal".
    AAX_ResultCode SetViewSize(AAX_ViewSize* size) override;
    // What the host does inside SetViewSize with the size asked, on the
    // plug-in's thread, before it answers (nothing by default). Replacing it
    // waits for a call under way.
    void onSetViewSize(std::function<void(const AAX_ViewSize&)> action);
    AAX_ResultCode HandleParameterMouseDown(const char* id, uint32_t modifiers) override
    {
        return record(5, id, modifiers);
    }
    AAX_ResultCode HandleParameterMouseDrag(const char* id, uint32_t modifiers) override
    {
        return record(6, id, modifiers);
    }
    AAX_ResultCode HandleParameterMouseUp(const char* id, uint32_t modifiers) override
    {
        return record(7, id, modifiers);
    }
    AAX_ResultCode Operation8() override { return record(8); }
    AAX_ResultCode Operation9() override { return record(9); }
    AAX_ResultCode Operation10() override { return record(10); }
    AAX_ResultCode Operation11() override { return record(11); }
    AAX_ResultCode Operation12() override { return record(12); }

private:
    std::mutex actionLock;
    std::function<void(const AAX_ViewSize&)> sizeAction;
};

class FakePageTable final : public FakeInterface<AAX_IACFPageTable_V2>
{
public:
    explicit FakePageTable(FakeHost& host);

    AAX_ResultCode Operation1() override { return record(1); }
    AAX_ResultCode Operation2() override { return record(2); }
    AAX_ResultCode Operation3() override { return record(3); }
    AAX_ResultCode Operation4() override { return record(4); }
    AAX_ResultCode Operation5() override { return record(5); }
    AAX_ResultCode Operation6() override { return record(6); }
    AAX_ResultCode Operation7() override { return record(7); }
    AAX_ResultCode Operation8() override { return record(8); }
    AAX_ResultCode Operation9() override { return record(9); }
    AAX_ResultCode Operation10() override { return record(10); }
    AAX_ResultCode Operation11() override { return record(11); }
    AAX_ResultCode Operation12() override { return record(12); }
    AAX_ResultCode Operation13() override { return record(13); }
    AAX_ResultCode Operation14() override { return record(14); }
    AAX_ResultCode Operation15() override { return record(15); }
    AAX_ResultCode Operation16() override { return record(16); }
    AAX_ResultCode Operation17() override { return record(17); }
};
} // namespace aaxtest
