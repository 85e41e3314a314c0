#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Steinberg
{
class IPluginFactory;
namespace Vst
{
class IComponent;
class IConnectionPoint;
class IEditController;
} // namespace Vst
} // namespace Steinberg

namespace grelvane::host
{
// A parameter as the host sees it: the plug-in answers every text.
struct ParameterInfo
{
    juce::String id; // the format's parameter id
    juce::String name;
    juce::String unit;
    juce::String minimumText; // the value's text at normalised 0 and 1
    juce::String maximumText;
    float defaultValue = 0.0f; // normalised
    juce::String defaultText;
    float value = 0.0f; // normalised
    juce::String valueText;
    int numSteps = 0;
    bool discrete = false;
    bool automatable = false;
};

// A restart notice (restartComponent) that a controller of our own sent the host.
struct RestartNotice
{
    int flags = 0;
    // It came while a state load held the host's lock and was still waiting
    // for it at the time limit: in a host that waits without one, it never returns.
    bool hung = false;
    std::thread::id thread; // the thread it came on
};

// A component and a controller of the plug-in of our own, made from its
// factory, initialised and connected as a host makes them: the framework's
// hosting keeps its controller to itself. For talking to a controller in the
// format's terms. Message thread; the plug-in that made it must outlive it.
class OwnController
{
public:
    ~OwnController();

    Steinberg::Vst::IEditController& get() const noexcept { return *controller; }

    // Loads a state saved by the plug-in's component (HostedPlugin::saveState)
    // as some hosts recall a preset: into the component (setState), then into
    // the controller (setComponentState), holding a lock of the host's that its
    // restartComponent takes as well. A notice sent from inside the load waits
    // for the load there, for ever in such a host; here for a few seconds, after
    // which it counts as hung. True when both took the state.
    bool loadStateHoldingHostLock(const juce::MemoryBlock& state);

    // The restart notices the controller has sent so far, in order; they may
    // come on any thread.
    std::vector<RestartNotice> getRestartNotices() const;

    // The controller's normalised value of the parameter of that name; nothing
    // when it has none.
    std::optional<double> getParameterValue(const juce::String& name) const;

    OwnController(const OwnController&) = delete;
    OwnController& operator=(const OwnController&) = delete;

private:
    friend class HostedPlugin;
    OwnController() = default;

    class ComponentHandler;
    ComponentHandler* handler = nullptr; // counted: the controller holds it too

    void* library = nullptr; // our own reference to the plug-in's loaded library
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};

// One VST3 plug-in loaded through the framework's hosting, driven the way a
// host drives it. Everything but process() belongs on the message thread.
class HostedPlugin
{
public:
    // Loads the first plug-in of a .vst3 bundle; null, with the reason in
    // error, when there is none or it cannot be created.
    static std::unique_ptr<HostedPlugin> load(const juce::File& bundle, juce::String& error);

    ~HostedPlugin();

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    std::vector<ParameterInfo> describeParameters() const;

    // By the format's id or by name; null when there is no such parameter.
    juce::AudioProcessorParameter* findParameter(const juce::String& idOrName) const;

    // Sets a parameter from text, parsed by the plug-in ("12", "4x"), and
    // returns the text of the value it took; empty when there is no such parameter.
    juce::String setParameterText(const juce::String& idOrName, const juce::String& text);

    // The same channel set in and out. False when the plug-in refuses it.
    bool setLayout(const juce::AudioProcessor::BusesLayout& layout);
    bool setChannels(int numChannels);

    void prepare(double sampleRate, int maximumBlockSize);
    void release();

    // Processes one block in place with no MIDI; the block must not be longer
    // than the size given to prepare(). Any thread, one at a time.
    void process(juce::AudioBuffer<float>& buffer);
    // The same with the block's MIDI events. Controllers reach a VST3 plug-in
    // as changes of the parameters its MIDI mapping names; the framework's
    // hosting and client translate them both ways.
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // The latency the plug-in's processor reports when asked now.
    int getProcessorLatency() const;
    // The latency the host was last told through the plug-in's notifications,
    // which arrive on the message thread.
    int getNotifiedLatency() const { return instance->getLatencySamples(); }

    // The plug-in's component, for talking to it directly in the format's terms.
    Steinberg::Vst::IComponent* getComponent() const;

    // A component and controller of our own; null when the plug-in's factory
    // makes none.
    std::unique_ptr<OwnController> makeOwnController() const;

    // The names of the programs in the plug-in's program lists, as a host's
    // program list shows them.
    juce::StringArray getProgramNames() const;

    // What the plug-in's controller answers a host that asks which parameter a
    // MIDI controller number of a channel (both counted from 0) drives: the
    // parameter's id, or nothing when it declines. A host may ask for any
    // number; asked here of a controller of the plug-in's made for the purpose.
    std::vector<std::optional<juce::uint32>>
    askMidiControllerAssignments(const std::vector<std::pair<int, int>>& channelAndController) const;

    // The plug-in's own state, as the host stores it with a project.
    juce::MemoryBlock saveState();
    void restoreState(const juce::MemoryBlock& state);

private:
    HostedPlugin(std::unique_ptr<juce::VST3PluginFormat> format, const juce::PluginDescription& description,
                 std::unique_ptr<juce::AudioPluginInstance> instance);

    std::unique_ptr<juce::VST3PluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer noMidi;
    bool prepared = false;
};

// A plug-in built on the framework runs its own message thread when no host
// run loop is attached (as here, with no editor open) and tells the host about
// latency changes from there; the host's framework reports that as a call off
// its message thread, then handles it on its own message thread all the same.
// True for the assertion message of exactly that case.
bool isCallFromPluginMessageThread(const juce::String& logMessage);

// Runs what is pending in the calling (message) thread's message loop.
void dispatchPendingMessages();
} // namespace grelvane::host
