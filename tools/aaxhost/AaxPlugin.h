#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/effect/AAX_IEffectGUI.h"
#include "aax/effect/AAX_IEffectParameters.h"
#include "aax/host/AAX_ProcessContract.h"
#include "aax/testhost/FakeDescription.h"
#include "aax/testhost/FakeHost.h"
#include "aax/testhost/FakeServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Our AAX host: it loads a built .aaxplugin bundle and gives it the life a
// host gives a plug-in, through the plug-in's seven entry points and the
// interfaces of the objects it creates. Its services are the fake host's, which
// record every call, so a test can check what the plug-in asked of the host.
namespace grelvane::aaxhost
{
// The seven entry points, found by name.
struct EntryPoints
{
    ACFResult (*getSDKVersion)(uint64_t*);
    ACFResult (*startup)(IACFUnknown*);
    ACFResult (*registerPlugin)(IACFUnknown*, IACFPluginRecord**);
    ACFResult (*registerComponent)(IACFUnknown*, const ACFIdentifier&, IACFUnknown**);
    ACFResult (*getClassFactory)(IACFUnknown*, const ACFIdentifier&, const ACFIdentifier&, void**);
    ACFResult (*canUnloadNow)(IACFUnknown*);
    ACFResult (*shutdown)(IACFUnknown*);
};

// The binary inside a bundle: Contents/<architecture>/<name>.so; empty when
// there is none.
std::string findBinary(const std::string& bundle);

// A loaded, started and registered plug-in module. Unloaded (shut down and
// closed) by its destructor, which must come after every instance's.
class AaxModule
{
public:
    // Null, with the reason in error, when the bundle cannot be loaded, lacks
    // an entry point, or fails to start or register. prepareHost may shape the
    // registering host first (what it lacks, the features it reports).
    static std::unique_ptr<AaxModule> load(const std::string& bundle, std::string& error,
                                           const std::function<void(aaxtest::FakeHost&)>& prepareHost = {});
    ~AaxModule();

    AaxModule(const AaxModule&) = delete;
    AaxModule& operator=(const AaxModule&) = delete;

    const EntryPoints& entryPoints() const { return entries; }
    // The host object that started and registered the module: its log holds
    // the description, and its host services the module's traces.
    aaxtest::FakeHost& registrationHost() { return *registration; }
    // The description: the collection, its one effect and that effect's components.
    aaxtest::FakeCollection& collection() const { return *described; }
    aaxtest::FakeEffectDescriptor& effect() const { return *effectDescriptor; }
    std::vector<aaxtest::FakeComponentDescriptor*> components() const;
    // The component for a layout, with its property map; null when none.
    aaxtest::FakeComponentDescriptor* componentFor(int32_t inputLayout, int32_t outputLayout) const;
    aaxtest::FakePropertyMap* propertiesOf(const aaxtest::FakeComponentDescriptor& component) const;
    // The creation function of one kind of object (0 effect parameters, 1 GUI).
    AAX_CreationProc creationProc(int32_t kind) const;
    IACFPluginRecord* pluginRecord() const { return record; }

    // What ACFCanUnloadNow answers now: the number of live component objects.
    int32_t liveObjects() const;

private:
    AaxModule() = default;

    void* handle = nullptr;
    EntryPoints entries{};
    std::unique_ptr<aaxtest::FakeHost> registration;
    IACFPluginRecord* record = nullptr;
    aaxtest::FakeCollection* described = nullptr;
    aaxtest::FakeEffectDescriptor* effectDescriptor = nullptr;
};

// A parameter as the host sees it through the effect's interface.
struct ParameterInfo
{
    std::string id;
    std::string name;
    std::string shortName; // at most 4 characters
    int32_t steps = 0;
    int32_t type = 0;
    bool automatable = false;
    double defaultValue = 0.0; // normalised
    double value = 0.0;
    std::string defaultText;
    std::string valueText;
};

// A state chunk as the host keeps it: the whole record, header and data.
struct Chunk
{
    uint32_t type = 0;
    std::vector<uint8_t> record;

    const AAX_ChunkRecord* header() const { return reinterpret_cast<const AAX_ChunkRecord*>(record.data()); }
};

class AaxEditor;

// One instance of the effect at a sample rate and channel layout, initialised
// and ready to process. Everything but process() runs on the host's thread.
class AaxInstance
{
public:
    // Null, with the reason in error, when the module has no component for
    // the layout or the instance cannot be made or initialised. Without
    // initialiseEffect the effect gets its processing context but no
    // Initialize, as a host calling out of order would leave it (see
    // initializeEffect()).
    static std::unique_ptr<AaxInstance> create(AaxModule& module, double sampleRate, int numChannels,
                                               std::string& error, bool initialiseEffect = true);
    ~AaxInstance();

    AaxInstance(const AaxInstance&) = delete;
    AaxInstance& operator=(const AaxInstance&) = delete;

    AAX_IACFEffectParameters_V4& effect() const { return *parameters; }
    IACFUnknown* effectObject() const { return parameters; }
    // This instance's host: its controller, automation, transport.
    aaxtest::FakeHost& host() { return *instanceHost; }
    AaxModule& module() const { return owner; }
    int numChannels() const { return channels; }
    double sampleRate() const { return rate; }

    // The effect's Initialize with this instance's host, as create() calls it.
    AAX_ResultCode initializeEffect();
    // The effect's Uninitialize, as the destructor calls it; the instance may
    // be initialised again (the processing context stays).
    AAX_ResultCode uninitializeEffect();

    // Sets the effect's private data up again, as a host does when it builds
    // the instance's processing context anew, for the layout and rate its
    // controller reports then (host().controller()).
    void resetPrivateData();

    std::vector<ParameterInfo> describeParameters() const;
    // By identifier or full name; empty when there is none.
    std::string findParameter(const std::string& idOrName) const;
    double getValue(const std::string& id) const;
    // The plug-in's text of a value.
    std::string textOf(const std::string& id, double normalized) const;

    // A change as a host's own control makes it: touch, set-value request,
    // the host's confirmation, release. False when the plug-in refuses a step.
    bool setParameter(const std::string& id, double normalized);
    // The plug-in's parse of text; false when it cannot read it.
    bool setParameterText(const std::string& id, const std::string& text);
    // Confirms every value the plug-in has asked for since the last time, as
    // the host does between blocks, and lets the effect post its packets.
    // Returns the number confirmed.
    int confirmRequests();

    // Processes the block in place (at most the module's channel count; the
    // host keeps to blocks of the length it chose, any length from 1). Any
    // one thread at a time.
    void process(float* const* audio, int numSamples, const std::vector<AAX_MidiPacket>& midi = {});

    // The latency the plug-in reported last through the controller.
    int32_t latency() const { return instanceHost->controller().latency.load(); }

    // Every chunk, as the host saves them with a session.
    std::vector<Chunk> saveChunks();
    // Each chunk given back; the first failing result, 0 when all went in.
    AAX_ResultCode restoreChunks(const std::vector<Chunk>& chunks);
    // Whether the effect reports the chunk equal to its current state.
    bool compareChunk(const Chunk& chunk);

    // The editor, in a window of the host's on the X display (nativeWindow)
    // or without a window (null).
    std::unique_ptr<AaxEditor> openEditor(void* nativeWindow, int32_t viewType = 3);

private:
    AaxInstance(AaxModule& module, double sampleRate, int numChannels);
    bool initialise(bool initialiseEffect, std::string& error);

    AaxModule& owner;
    double rate;
    int channels;
    std::unique_ptr<aaxtest::FakeHost> instanceHost;
    AAX_IACFEffectParameters_V4* parameters = nullptr;

    // The processing context: one pointer per field of the component.
    AAX_NativeProcessProc processProc = nullptr;
    std::vector<void*> context;
    std::vector<float*> channelPointers;
    int32_t bufferLength = 0;
    AAX_MidiStream midiStream{};
    struct Port
    {
        uint32_t index;
        std::vector<uint8_t> bytes;
    };
    // What the plug-in reads: written only by process(), from the packets that
    // confirmRequests() last collected, so that a block never sees a packet
    // change while it runs.
    std::vector<Port> ports;
    std::mutex postedLock;
    std::vector<Port> posted;
    std::vector<std::vector<uint8_t>> privateBlocks;
    struct PrivateField
    {
        uint32_t index;
        uint32_t size;
        size_t block; // in privateBlocks
    };
    std::vector<PrivateField> privateFields;
};

// An editor the host opened: the effect's GUI object, initialised with the
// instance's controller and, with a native window, attached to it.
class AaxEditor
{
public:
    AaxEditor(AaxInstance& instance, void* nativeWindow, int32_t viewType);
    // Detaches the view, uninitialises and releases the GUI object.
    ~AaxEditor();

    AAX_IACFEffectGUI* gui() const { return object; }
    aaxtest::FakeViewContainer* view() const { return container; }
    // The size the GUI asks its window to be (vertical, horizontal); false when it has none.
    bool querySize(AAX_ViewSize& size) const;

private:
    AaxInstance& instance;
    AAX_IACFEffectGUI* object = nullptr;
    aaxtest::FakeViewContainer* container = nullptr;
};
} // namespace grelvane::aaxhost
