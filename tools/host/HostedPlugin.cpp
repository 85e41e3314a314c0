/*
 * Hosts a VST3 plug-in through the framework and reaches into the SDK where the framework exposes
 * too little. HostedPlugin loads a bundle's first plug-in type, owns format and instance, and
 * tracks prepareToPlay so it is always paired with releaseResources. Latency, programs and MIDI
 * mappings come from the SDK component, found through the extensions visitor. makeOwnController
 * builds a second component and controller from the already loaded library, with a handler that
 * records restart notices and can hold a lock during a state load. State is saved and restored by
 * unwrapping and rewrapping the framework's XML.
 */
#include "tools/host/HostedPlugin.h"

// The SDK's interface headers, as the framework's hosting includes them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>

// The framework's own dispatch step: the builds forbid modal loops, so the
// timed dispatch loop is unavailable, but this is what it runs.
namespace juce
{
// Declared here so the framework's single dispatch step can be called directly; with true it
// returns instead of waiting when nothing is pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace grelvane::host
{
namespace
{
// The child element under which the framework's VST3 state XML holds the component state in
// base64; saveState and restoreState both depend on this name.
const juce::Identifier componentStateTag{"IComponent"};

Steinberg::Vst::IComponent* findComponent(juce::AudioPluginInstance& instance)
{
    // The framework exposes the SDK component only through its extensions visitor; an instance
    // that is not VST3 leaves component null.
    struct Finder final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    instance.getExtensions(finder);
    return finder.component;
}
} // namespace

bool isCallFromPluginMessageThread(const juce::String& logMessage)
{
    // True only for a framework assertion from its VST3 hosting source that is logged on a thread
    // other than the message thread.
    return logMessage.contains("JUCE Assertion failure") &&
           logMessage.contains("juce_VST3PluginFormat.cpp") &&
           !juce::MessageManager::existsAndIsCurrentThread();
}

void dispatchPendingMessages()
{
    // Keeps dispatching until the queue is empty, including any messages posted by the ones just
    // run.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

std::unique_ptr<HostedPlugin> HostedPlugin::load(const juce::File& bundle, juce::String& error)
{
    auto format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile(found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return {};
    }

    // Only the first type found is used; 44100 Hz and 512 samples only serve creation, and prepare
    // sets the real rate and block size.
    auto instance = format->createInstanceFromDescription(*found[0], 44100.0, 512, error);
    if (instance == nullptr)
    {
        // Creation can fail without a message, so a generic one is supplied.
        if (error.isEmpty())
            error = "the plug-in could not be created";
        return {};
    }

    return std::unique_ptr<HostedPlugin>(new HostedPlugin(std::move(format), *found[0], std::move(instance)));
}

HostedPlugin::HostedPlugin(std::unique_ptr<juce::VST3PluginFormat> formatToUse,
                           const juce::PluginDescription& descriptionToUse,
                           std::unique_ptr<juce::AudioPluginInstance> instanceToUse)
    : format(std::move(formatToUse))
    , description(descriptionToUse)
    , instance(std::move(instanceToUse))
{
}

HostedPlugin::~HostedPlugin()
{
    // Resources are released while the instance still exists, then the instance is deleted, then
    // messages posted during the deletion are run.
    release();
    instance.reset();
    dispatchPendingMessages();
}

std::vector<ParameterInfo> HostedPlugin::describeParameters() const
{
    std::vector<ParameterInfo> result;
    for (auto* p : instance->getParameters())
    {
        ParameterInfo info;
        // Only hosted parameters carry an ID; the others keep an empty id.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            info.id = hosted->getParameterID();
        info.name = p->getName(1024);
        info.unit = p->getLabel();
        // The texts at 0 and 1 are the ends of the normalised range, formatted by the plug-in;
        // 1024 is the maximum length asked of each text.
        info.minimumText = p->getText(0.0f, 1024);
        info.maximumText = p->getText(1.0f, 1024);
        info.defaultValue = p->getDefaultValue();
        info.defaultText = p->getText(info.defaultValue, 1024);
        info.value = p->getValue();
        info.valueText = p->getText(info.value, 1024);
        info.numSteps = p->getNumSteps();
        info.discrete = p->isDiscrete();
        info.automatable = p->isAutomatable();
        result.push_back(info);
    }
    return result;
}

juce::AudioProcessorParameter* HostedPlugin::findParameter(const juce::String& idOrName) const
{
    for (auto* p : instance->getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p);
        // Either an ID match or a name match counts, and the first parameter in order wins.
        if ((hosted != nullptr && hosted->getParameterID() == idOrName) || p->getName(1024) == idOrName)
            return p;
    }
    return nullptr;
}

juce::String HostedPlugin::setParameterText(const juce::String& idOrName, const juce::String& text)
{
    auto* p = findParameter(idOrName);
    if (p == nullptr)
        return {};

    // The plug-in parses the text, and the returned text is its own for the parsed value, which
    // may differ from the text given; an empty result means no such parameter.
    const auto value = p->getValueForText(text);
    p->setValueNotifyingHost(value);
    return p->getText(value, 1024);
}

bool HostedPlugin::setLayout(const juce::AudioProcessor::BusesLayout& layout)
{
    // The plug-in is released before its layout changes, so prepare must be called again
    // afterwards.
    release();
    return instance->setBusesLayout(layout);
}

bool HostedPlugin::setChannels(int numChannels)
{
    // The same canonical set goes on one input and one output bus: 1 gives mono, 2 stereo.
    const auto set = juce::AudioChannelSet::canonicalChannelSet(numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return setLayout(layout);
}

void HostedPlugin::prepare(double sampleRate, int maximumBlockSize)
{
    // Releasing first keeps prepareToPlay and releaseResources paired when prepare is called twice
    // in a row.
    release();
    instance->prepareToPlay(sampleRate, maximumBlockSize);
    prepared = true;
}

void HostedPlugin::release()
{
    // The flag keeps releaseResources from running on a plug-in that was never prepared or was
    // already released.
    if (prepared)
        instance->releaseResources();
    prepared = false;
}

void HostedPlugin::process(juce::AudioBuffer<float>& buffer)
{
    // The member buffer is cleared every block, so events the plug-in wrote into it last time are
    // not fed back.
    noMidi.clear();
    instance->processBlock(buffer, noMidi);
}

void HostedPlugin::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    instance->processBlock(buffer, midi);
}

int HostedPlugin::getProcessorLatency() const
{
    if (auto* component = findComponent(*instance))
    {
        // The SDK processor is asked for its latency directly; the framework's own figure is used
        // only when no component or processor interface is found.
        Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor(component);
        if (processor != nullptr)
            return static_cast<int>(processor->getLatencySamples());
    }
    return instance->getLatencySamples();
}

Steinberg::Vst::IComponent* HostedPlugin::getComponent() const
{
    return findComponent(*instance);
}

juce::StringArray HostedPlugin::getProgramNames() const
{
    juce::StringArray names;
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units(getComponent());
    if (units == nullptr)
        return names;

    // Every program of every list is collected in order; a list whose info cannot be read is
    // skipped, and so is a name that cannot be read.
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info{};
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name{};
            if (units->getProgramName(info.id, program, name) == Steinberg::kResultOk)
                names.add(juce::String(juce::CharPointer_UTF16(
                    reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name))));
        }
    }
    return names;
}

// The SDK's interfaces have no virtual destructors: they are released, never deleted.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor")

// The host's component handler of a controller of our own. Edits go nowhere.
// A state load holds the host's lock, and restartComponent takes it, as in
// hosts that do the same; a notice that cannot have it within the time limit
// is recorded as hung and refused. The plug-in may call from any thread; the
// controller holds a reference, so a late call finds it alive.
class OwnController::ComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    // The loading flag, not the mutex, is held across load, so a restartComponent made by the
    // plug-in on the loading thread itself waits out the full limit and is recorded as hung.
    void whileHoldingLock(const std::function<void()>& load)
    {
        {
            const std::lock_guard lock(mutex);
            loading = true;
        }
        load();
        {
            const std::lock_guard lock(mutex);
            loading = false;
        }
        // Waiting notices are woken only after loading has been cleared under the mutex.
        unlocked.notify_all();
    }

    std::vector<RestartNotice> getNotices() const
    {
        const std::lock_guard lock(mutex);
        return notices;
    }

    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        // Long enough for a notice from another thread to wait for a load to
        // end, short enough for a test to fail in seconds where a host would hang.
        constexpr auto waitLimit = std::chrono::seconds(2);

        std::unique_lock lock(mutex);
        // wait_for with the predicate returns false only if loading is still true after two
        // seconds; with no load running, the notice is taken at once.
        const auto taken = unlocked.wait_for(lock, waitLimit, [this] { return !loading; });
        // Every notice, taken or not, is kept with its flags, whether it hung and the calling
        // thread.
        notices.push_back({static_cast<int>(flags), !taken, std::this_thread::get_id()});
        return taken ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(queried, Steinberg::Vst::IComponentHandler::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(queried, Steinberg::FUnknown::iid))
        {
            // A successful query hands out a new reference, which the caller must release.
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        // The count starts at one for the creator; the object deletes itself when the last
        // reference goes, so a controller still holding it keeps it alive.
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // The private destructor leaves release as the only way to delete it.
    ~ComponentHandler() = default;

    std::atomic<Steinberg::uint32> references{1};
    mutable std::mutex mutex;
    std::condition_variable unlocked;
    bool loading = false;
    std::vector<RestartNotice> notices;
};
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

std::unique_ptr<OwnController> HostedPlugin::makeOwnController() const
{
    using namespace Steinberg;

    TUID controllerClass{};
    auto* hosted = getComponent();
    // Without the hosted component or its controller class ID there is nothing to build a second
    // controller from.
    if (hosted == nullptr || hosted->getControllerClassId(controllerClass) != kResultOk)
        return {};

    juce::File library;
    for (const auto& dir : juce::File(description.fileOrIdentifier)
                               .getChildFile("Contents")
                               .findChildFiles(juce::File::findDirectories, false, "*-linux"))
        for (const auto& file : dir.findChildFiles(juce::File::findFiles, false, "*.so"))
            library = file;

    // Loaded already by the framework's hosting: this only finds it.
    std::unique_ptr<OwnController> own(new OwnController);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, adding a reference that
    // the destructor's dlclose drops.
    own->library = dlopen(library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    if (own->library == nullptr)
        return {};

    using FactoryFunction = IPluginFactory* (*)();
    auto* getFactory = reinterpret_cast<FactoryFunction>(dlsym(own->library, "GetPluginFactory"));
    own->factory = getFactory != nullptr ? getFactory() : nullptr;
    if (own->factory == nullptr)
        return {};

    // The search stops at the first audio effect class that yields a component.
    for (int32 i = 0; i < own->factory->countClasses() && own->component == nullptr; ++i)
    {
        PClassInfo info{};
        if (own->factory->getClassInfo(i, &info) == kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
            own->factory->createInstance(info.cid, Vst::IComponent::iid,
                                         reinterpret_cast<void**>(&own->component));
    }
    own->factory->createInstance(controllerClass, Vst::IEditController::iid,
                                 reinterpret_cast<void**>(&own->controller));
    // Each early return deletes own, whose destructor releases whatever was obtained so far.
    if (own->component == nullptr || own->controller == nullptr)
        return {};

    // Both are initialised without a host context, and the handler is set on the controller before
    // the two are connected.
    own->component->initialize(nullptr);
    own->controller->initialize(nullptr);
    own->handler = new OwnController::ComponentHandler;
    own->controller->setComponentHandler(own->handler);
    own->component->queryInterface(Vst::IConnectionPoint::iid,
                                   reinterpret_cast<void**>(&own->componentPoint));
    own->controller->queryInterface(Vst::IConnectionPoint::iid,
                                    reinterpret_cast<void**>(&own->controllerPoint));
    // The pair is connected both ways only when both have connection points; the destructor
    // disconnects under the same condition.
    if (own->componentPoint != nullptr && own->controllerPoint != nullptr)
    {
        own->componentPoint->connect(own->controllerPoint);
        own->controllerPoint->connect(own->componentPoint);
    }
    return own;
}

OwnController::~OwnController()
{
    // Teardown reverses setup: disconnect, release the connection points, terminate both, then
    // release controller, component, handler and factory, and drop the library reference last.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        controllerPoint->disconnect(componentPoint);
        componentPoint->disconnect(controllerPoint);
    }
    if (controllerPoint != nullptr)
        controllerPoint->release();
    if (componentPoint != nullptr)
        componentPoint->release();

    if (component != nullptr && controller != nullptr)
    {
        controller->terminate();
        component->terminate();
    }
    if (controller != nullptr)
        controller->release();
    if (component != nullptr)
        component->release();
    if (handler != nullptr)
        handler->release();
    if (factory != nullptr)
        factory->release();
    if (library != nullptr)
        dlclose(library);
}

bool OwnController::loadStateHoldingHostLock(const juce::MemoryBlock& state)
{
    using namespace Steinberg;

    // Each reads the state from its start, as a host hands it over.
    const auto streamOf = [&state]
    {
        return owned(
            new MemoryStream(const_cast<void*>(state.getData()), static_cast<TSize>(state.getSize())));
    };

    bool taken = false;
    handler->whileHoldingLock(
        [&]
        {
            const auto forComponent = streamOf();
            const auto forController = streamOf();
            // The component gets the state before the controller, and both happen while the load
            // window is open.
            const auto componentResult = component->setState(forComponent);
            const auto controllerResult = controller->setComponentState(forController);
            // A controller that keeps no state of its own may answer "not implemented".
            taken = componentResult == kResultOk &&
                    (controllerResult == kResultOk || controllerResult == kNotImplemented);
        });
    return taken;
}

std::vector<RestartNotice> OwnController::getRestartNotices() const
{
    return handler->getNotices();
}

std::optional<double> OwnController::getParameterValue(const juce::String& name) const
{
    // Parameters are matched by title and the first match wins; the value is normalised, 0 to 1,
    // and an empty result means no title matched.
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == Steinberg::kResultOk &&
            juce::String(juce::CharPointer_UTF16(
                reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title))) == name)
            return controller->getParamNormalized(info.id);
    }
    return {};
}

std::vector<std::optional<juce::uint32>>
HostedPlugin::askMidiControllerAssignments(const std::vector<std::pair<int, int>>& channelAndController) const
{
    using namespace Steinberg;
    // One answer per pair, in the same order; an entry stays empty when there is no controller, no
    // mapping interface or no assignment.
    std::vector<std::optional<juce::uint32>> answers(channelAndController.size());

    // A fresh controller is built for each call and torn down when own goes out of scope.
    const auto own = makeOwnController();
    if (own == nullptr)
        return answers;

    if (FUnknownPtr<Vst::IMidiMapping> mapping(&own->get()); mapping != nullptr)
    {
        for (std::size_t i = 0; i < channelAndController.size(); ++i)
        {
            const auto [channel, number] = channelAndController[i];
            Vst::ParamID id = 0;
            // Bus 0 is asked every time, and only kResultTrue counts as an assignment.
            if (mapping->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                                     static_cast<Vst::CtrlNumber>(number), id) == kResultTrue)
                answers[i] = id;
        }
    }
    return answers;
}

juce::MemoryBlock HostedPlugin::saveState()
{
    // The framework's hosting wraps the plug-in's own state; unwrap it.
    juce::MemoryBlock wrapped;
    instance->getStateInformation(wrapped);

    juce::MemoryBlock state;
    // If the wrapper does not parse, or has no component child, an empty block is returned.
    if (const auto xml =
            juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), static_cast<int>(wrapped.getSize())))
        if (const auto* component = xml->getChildByName(componentStateTag))
            state.fromBase64Encoding(component->getAllSubText());
    return state;
}

void HostedPlugin::restoreState(const juce::MemoryBlock& state)
{
    // The reverse of saveState: the plug-in's bytes go in base64 under the same tag, inside a
    // VST3PluginState root.
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement(componentStateTag)->addTextElement(state.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(xml, wrapped);
    instance->setStateInformation(wrapped.getData(), static_cast<int>(wrapped.getSize()));
}
} // namespace grelvane::host
