/*
 * Loads a plug-in bundle's shared object with dlopen, resolves its seven ACF entry points, and
 * starts and registers it against a fake host that records what the plug-in describes. AaxModule
 * owns the library handle, the registration host and the plug-in record, and load() requires the
 * description to hold exactly one effect. AaxInstance picks the component whose input and output
 * layouts both match its channel count, creates the effect-parameters object, and builds a
 * processing context with one pointer per described field. AaxEditor creates the GUI object
 * through the instance's host. Objects are created in the order module, instance, editor and
 * destroyed in reverse, because the module's destructor closes the library that the instances and
 * editors call into. Packets flow from the controller into posted under a mutex in
 * confirmRequests, and process() copies them into the ports the plug-in reads.
 */
#include "tools/aaxhost/AaxPlugin.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/common/AAX_CString.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>

namespace grelvane::aaxhost
{
namespace
{
// Kinds compared with those recorded beside each creation proc of the effect descriptor;
// creationProc() returns the first proc whose kind matches.
constexpr int32_t effectParametersKind = 0;
constexpr int32_t guiKind = 1;
// Keys looked up in a component's property map by componentFor(); both must be present for a
// component to match.
constexpr int32_t inputLayoutProperty = 51;
constexpr int32_t outputLayoutProperty = 52;

// Looks up one exported symbol and casts it to the entry point's type. On a miss it writes the
// name into error and returns false, so the chained calls in load() stop at the first missing
// symbol and keep its message.
template <typename Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr)
        error = std::string("the plug-in does not export ") + name;
    return function != nullptr;
}

// Any count other than 1 asks for stereo, so 2 channels and also 6 channels both look for a stereo
// component.
int32_t layoutOf(int numChannels)
{
    return numChannels == 1 ? AAX_ChannelLayoutMono : AAX_ChannelLayoutStereo;
}
} // namespace

// Scans every directory under Contents except Resources and returns the first .so file found.
// Iteration order is unspecified, so with several architecture directories the choice is not
// fixed. Opening errors go into failure instead of being thrown, so a missing Contents gives an
// empty string.
std::string findBinary(const std::string& bundle)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path contents = fs::path(bundle) / "Contents";
    for (const auto& architecture : fs::directory_iterator(contents, failure))
    {
        if (!architecture.is_directory() || architecture.path().filename() == "Resources")
            continue;
        for (const auto& file : fs::directory_iterator(architecture.path(), failure))
            if (file.path().extension() == ".so")
                return file.path().string();
    }
    return {};
}

// Module -----------------------------------------------------------------------------

std::unique_ptr<AaxModule> AaxModule::load(const std::string& bundle, std::string& error,
                                           const std::function<void(aaxtest::FakeHost&)>& prepareHost)
{
    const std::string binary = findBinary(bundle);
    if (binary.empty())
    {
        error = "no plug-in binary in " + bundle + "/Contents/<architecture>/";
        return {};
    }

    // Built with new because the default constructor is private.
    std::unique_ptr<AaxModule> module(new AaxModule());
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not on a
    // later call. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    module->handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->handle == nullptr)
    {
        error = "cannot load " + binary + ": " + dlerror();
        return {};
    }
    EntryPoints& e = module->entries;
    if (!resolve(module->handle, "ACFGetSDKVersion", e.getSDKVersion, error) ||
        !resolve(module->handle, "ACFStartup", e.startup, error) ||
        !resolve(module->handle, "ACFRegisterPlugin", e.registerPlugin, error) ||
        !resolve(module->handle, "ACFRegisterComponent", e.registerComponent, error) ||
        !resolve(module->handle, "ACFGetClassFactory", e.getClassFactory, error) ||
        !resolve(module->handle, "ACFCanUnloadNow", e.canUnloadNow, error) ||
        !resolve(module->handle, "ACFShutdown", e.shutdown, error))
        return {};

    // Once the handle is set, each early return below destroys the module. Its destructor calls
    // ACFShutdown only when both the registration host and the shutdown entry exist, and it always
    // closes the library.
    module->registration = std::make_unique<aaxtest::FakeHost>();
    // Runs before ACFStartup, so whatever it changes on the host is in place for the plug-in's
    // first call.
    if (prepareHost)
        prepareHost(*module->registration);
    IACFUnknown* host = module->registration->unknown();
    if (const ACFResult result = e.startup(host); result != ACF_OK)
    {
        error = "ACFStartup answered " + std::to_string(result);
        return {};
    }
    if (const ACFResult result = e.registerPlugin(host, &module->record); result != ACF_OK)
    {
        error = "ACFRegisterPlugin answered " + std::to_string(result);
        return {};
    }

    // Registration records each described object in the host. Exactly one collection holding
    // exactly one effect is accepted; zero or two of either fails the load.
    const auto collections = module->registration->objectsOf<aaxtest::FakeCollection>();
    if (collections.size() != 1 || collections.front()->effects.size() != 1)
    {
        error = "the plug-in did not describe exactly one effect";
        return {};
    }
    module->described = collections.front();
    // The second member of the first effect entry is mapped back to the host's own object. The
    // dynamic_cast rejects anything that is not this host's effect descriptor.
    module->effectDescriptor = dynamic_cast<aaxtest::FakeEffectDescriptor*>(
        module->registration->find(module->described->effects[0].second));
    if (module->effectDescriptor == nullptr)
    {
        error = "the plug-in's effect is not a descriptor of this host";
        return {};
    }
    return module;
}

// The record is released before ACFShutdown, and the library is closed last, since both of the
// earlier steps run the plug-in's code.
AaxModule::~AaxModule()
{
    if (handle == nullptr)
        return;
    if (record != nullptr)
        record->Release();
    if (entries.shutdown != nullptr && registration != nullptr)
        entries.shutdown(registration->unknown());
    dlclose(handle);
}

// Resolves each component the effect listed through the registration host and drops any that is
// not a component descriptor of this host.
std::vector<aaxtest::FakeComponentDescriptor*> AaxModule::components() const
{
    std::vector<aaxtest::FakeComponentDescriptor*> found;
    for (IACFUnknown* component : effectDescriptor->components)
        if (auto* fake = dynamic_cast<aaxtest::FakeComponentDescriptor*>(registration->find(component)))
            found.push_back(fake);
    return found;
}

aaxtest::FakePropertyMap* AaxModule::propertiesOf(const aaxtest::FakeComponentDescriptor& component) const
{
    return dynamic_cast<aaxtest::FakePropertyMap*>(registration->find(component.nativeProperties));
}

// Returns the first component whose property map holds both layout keys with the requested values.
// A component with no property map, or missing either key, never matches.
aaxtest::FakeComponentDescriptor* AaxModule::componentFor(int32_t inputLayout, int32_t outputLayout) const
{
    for (aaxtest::FakeComponentDescriptor* component : components())
        if (const aaxtest::FakePropertyMap* properties = propertiesOf(*component))
        {
            const auto input = properties->values.find(inputLayoutProperty);
            const auto output = properties->values.find(outputLayoutProperty);
            if (input != properties->values.end() && output != properties->values.end() &&
                input->second == inputLayout && output->second == outputLayout)
                return component;
        }
    return nullptr;
}

AAX_CreationProc AaxModule::creationProc(int32_t kind) const
{
    for (const auto& [proc, procKind] : effectDescriptor->creationProcs)
        if (procKind == kind)
            return proc;
    return nullptr;
}

// Returns ACFCanUnloadNow's result unchanged, read as a count.
int32_t AaxModule::liveObjects() const
{
    return entries.canUnloadNow(registration->unknown());
}

// Instance ---------------------------------------------------------------------------

AaxInstance::AaxInstance(AaxModule& module, double sampleRate, int numChannels)
    : owner(module)
    , rate(sampleRate)
    , channels(numChannels)
    , instanceHost(std::make_unique<aaxtest::FakeHost>())
{
}

// The instance is on the heap before initialise runs, so the addresses it stores in the context
// (bufferLength, midiStream, its buffers) stay fixed for its lifetime. A failure after the
// parameters object was obtained still runs the destructor's Uninitialize and Release.
std::unique_ptr<AaxInstance> AaxInstance::create(AaxModule& module, double sampleRate, int numChannels,
                                                 std::string& error, bool initialiseEffect)
{
    std::unique_ptr<AaxInstance> instance(new AaxInstance(module, sampleRate, numChannels));
    if (!instance->initialise(initialiseEffect, error))
        return {};
    return instance;
}

AAX_ResultCode AaxInstance::initializeEffect()
{
    return parameters->Initialize(instanceHost->unknown());
}

AAX_ResultCode AaxInstance::uninitializeEffect()
{
    return parameters->Uninitialize();
}

bool AaxInstance::initialise(bool initialiseEffect, std::string& error)
{
    const int32_t layout = layoutOf(channels);
    // Input and output ask for the same layout, so only mono-to-mono or stereo-to-stereo
    // components are considered.
    const aaxtest::FakeComponentDescriptor* component = owner.componentFor(layout, layout);
    if (component == nullptr || component->nativeProcess == nullptr)
    {
        error = "the plug-in has no component for " + std::to_string(channels) + " channels";
        return false;
    }
    const AAX_CreationProc makeEffect = owner.creationProc(effectParametersKind);
    if (makeEffect == nullptr)
    {
        error = "the plug-in registered no effect-parameters object";
        return false;
    }
    IACFUnknown* made = makeEffect();
    void* effect = nullptr;
    if (made == nullptr || made->QueryInterface(IID_AAX_IACFEffectParameters_V4, &effect) != ACF_OK)
    {
        error = "the plug-in's effect-parameters object does not answer its interface";
        return false;
    }
    // This pointer is the one the destructor uninitialises and releases.
    parameters = static_cast<AAX_IACFEffectParameters_V4*>(effect);

    // The controller's rate and layouts are set before Initialize, so the effect finds them there
    // from its first call.
    aaxtest::FakeController& controller = instanceHost->controller();
    controller.sampleRate = static_cast<float>(rate);
    controller.inputLayout = layout;
    controller.outputLayout = layout;
    const AAX_ResultCode initialised = initialiseEffect ? initializeEffect() : AAX_SUCCESS;
    if (initialised != AAX_SUCCESS)
    {
        error = "the effect's Initialize answered " + std::to_string(initialised);
        return false;
    }

    // The processing context, as the component described its fields.
    processProc = reinterpret_cast<AAX_NativeProcessProc>(const_cast<void*>(component->nativeProcess));
    // Sized by the highest field index plus one. With fields at 0, 2 and 5 the context has six
    // slots, and slots 1, 3 and 4 stay null.
    uint32_t numFields = 0;
    for (const auto& field : component->fields)
        numFields = std::max(numFields, field.index + 1);
    context.assign(numFields, nullptr);
    channelPointers.assign(static_cast<size_t>(channels), nullptr);
    ports.reserve(numFields);
    privateBlocks.reserve(numFields);
    using Kind = aaxtest::FakeComponentDescriptor::FieldKind;
    for (const auto& field : component->fields)
        switch (field.kind)
        {
            case Kind::audioIn:
            case Kind::audioOut:
                // Audio in and audio out share one channel pointer array, so the plug-in processes
                // the caller's buffers in place.
                context[field.index] = channelPointers.data();
                break;
            case Kind::bufferLength:
                context[field.index] = &bufferLength;
                break;
            case Kind::midiNode:
                context[field.index] = &midiStream;
                break;
            case Kind::dataPort:
                // Each data port gets a zeroed buffer of at least 8 bytes, and a copy is appended
                // to posted. Because both are appended together, ports[i] and posted[i] refer to
                // the same field, which process() relies on.
                ports.push_back({field.index, std::vector<uint8_t>(std::max<uint32_t>(field.size, 8), 0)});
                posted.push_back(ports.back());
                context[field.index] = ports.back().bytes.data();
                break;
            case Kind::privateData:
            case Kind::meters:
            case Kind::sideChain:
            {
                // Private data, meter and side-chain fields each get a zeroed block of at least 8
                // bytes. Only privateData blocks go to ResetFieldData, with the declared size and
                // not the padded one, and they are recorded for resetPrivateData().
                privateBlocks.emplace_back(std::max<uint32_t>(field.size, 8), 0);
                std::vector<uint8_t>& block = privateBlocks.back();
                context[field.index] = block.data();
                if (field.kind == Kind::privateData)
                {
                    privateFields.push_back({field.index, field.size, privateBlocks.size() - 1});
                    parameters->ResetFieldData(static_cast<int32_t>(field.index), block.data(), field.size);
                }
                break;
            }
        }
    // The packets the effect has waiting (the bypass state) reach their ports.
    if (initialiseEffect)
        confirmRequests();
    return true;
}

AaxInstance::~AaxInstance()
{
    if (parameters == nullptr)
        return;
    parameters->Uninitialize();
    parameters->Release();
}

// Calls ResetFieldData on the same blocks that initialise recorded. The context pointers therefore
// stay valid and only the blocks' contents change.
void AaxInstance::resetPrivateData()
{
    for (const auto& field : privateFields)
        parameters->ResetFieldData(static_cast<int32_t>(field.index), privateBlocks[field.block].data(),
                                   field.size);
}

// An index whose identifier cannot be read is skipped, so the list can be shorter than the
// reported count. The results of the other getters are not checked.
std::vector<ParameterInfo> AaxInstance::describeParameters() const
{
    std::vector<ParameterInfo> found;
    int32_t count = 0;
    parameters->GetNumberOfParameters(&count);
    for (int32_t index = 0; index < count; ++index)
    {
        AAX_CString id;
        if (parameters->GetParameterIDFromIndex(index, &id) != AAX_SUCCESS)
            continue;
        ParameterInfo info;
        info.id = id.Text();
        AAX_CString text;
        parameters->GetParameterName(id.Text(), &text);
        info.name = text.Text();
        parameters->GetParameterNameOfLength(id.Text(), &text, 4);
        info.shortName = text.Text();
        parameters->GetParameterNumberOfSteps(id.Text(), &info.steps);
        parameters->GetParameterType(id.Text(), &info.type);
        parameters->GetParameterIsAutomatable(id.Text(), &info.automatable);
        parameters->GetParameterDefaultNormalizedValue(id.Text(), &info.defaultValue);
        parameters->GetParameterNormalizedValue(id.Text(), &info.value);
        info.defaultText = textOf(info.id, info.defaultValue);
        info.valueText = textOf(info.id, info.value);
        found.push_back(std::move(info));
    }
    return found;
}

// Rebuilds the full list on each call and returns the identifier of the first entry, in index
// order, whose identifier or name equals the argument.
std::string AaxInstance::findParameter(const std::string& idOrName) const
{
    for (const ParameterInfo& info : describeParameters())
        if (info.id == idOrName || info.name == idOrName)
            return info.id;
    return {};
}

// Returns 0 when the effect leaves the value unset, since the call's result is ignored.
double AaxInstance::getValue(const std::string& id) const
{
    double value = 0.0;
    parameters->GetParameterNormalizedValue(id.c_str(), &value);
    return value;
}

std::string AaxInstance::textOf(const std::string& id, double normalized) const
{
    AAX_CString text;
    // Asks the plug-in for at most 32 characters.
    parameters->GetParameterStringFromValue(id.c_str(), normalized, &text, 32);
    return text.Text();
}

// A failed touch skips the set. The confirmation and the release are attempted either way, and the
// result is true only when touch, set and release all succeeded.
bool AaxInstance::setParameter(const std::string& id, double normalized)
{
    const char* identifier = id.c_str();
    const bool done = parameters->TouchParameter(identifier) == AAX_SUCCESS &&
                      parameters->SetParameterNormalizedValue(identifier, normalized) == AAX_SUCCESS;
    confirmRequests();
    return parameters->ReleaseParameter(identifier) == AAX_SUCCESS && done;
}

bool AaxInstance::setParameterText(const std::string& id, const std::string& text)
{
    double value = 0.0;
    // The text is parsed by the plug-in, and the parsed value then goes through the same touch,
    // set, confirm and release sequence.
    if (parameters->GetParameterValueFromString(id.c_str(), &value, AAX_CString(text.c_str())) != AAX_SUCCESS)
        return false;
    return setParameter(id, value);
}

// Echoes each queued automation request back as a confirmed value, then regenerates coefficients
// and copies each port's latest controller packet into posted. A 12-byte packet for an 8-byte
// buffer is cut to 8 bytes; a 4-byte packet overwrites only the first 4 and leaves the rest as
// before.
int AaxInstance::confirmRequests()
{
    const auto requests = instanceHost->automationDelegate().takeRequests();
    for (const auto& [id, value] : requests)
        parameters->UpdateParameterNormalizedValue(id.c_str(), value, 0);
    parameters->GenerateCoefficients();
    // The lock guards only posted, which process() reads from the audio thread.
    const std::lock_guard<std::mutex> guard(postedLock);
    for (Port& port : posted)
    {
        const std::vector<uint8_t> packet = instanceHost->controller().packet(port.index);
        std::copy_n(packet.begin(), std::min(packet.size(), port.bytes.size()), port.bytes.begin());
    }
    return static_cast<int>(requests.size());
}

void AaxInstance::process(float* const* audio, int numSamples, const std::vector<AAX_MidiPacket>& midi)
{
    // The audio thread never waits for the host's thread: packets that are
    // being collected right now arrive with the next block.
    if (postedLock.try_lock())
    {
        // Assumes ports and posted share order and sizes, as initialise built them.
        for (size_t i = 0; i < ports.size(); ++i)
            std::copy(posted[i].bytes.begin(), posted[i].bytes.end(), ports[i].bytes.begin());
        postedLock.unlock();
    }
    // Copies exactly as many pointers as the instance has channels, so audio must hold at least
    // that many.
    std::copy_n(audio, channelPointers.size(), channelPointers.begin());
    bufferLength = numSamples;
    midiStream.count = static_cast<uint32_t>(midi.size());
    midiStream.packets = midi.data();
    // One instance per call: the proc receives a one-element array of context pointers and its
    // end.
    void* const instances[] = {context.data()};
    processProc(instances, instances + 1);
}

std::vector<Chunk> AaxInstance::saveChunks()
{
    std::vector<Chunk> chunks;
    int32_t count = 0;
    parameters->GetNumberOfChunks(&count);
    for (int32_t index = 0; index < count; ++index)
    {
        Chunk chunk;
        uint32_t size = 0;
        if (parameters->GetChunkIDFromIndex(index, &chunk.type) != AAX_SUCCESS ||
            parameters->GetChunkSize(chunk.type, &size) != AAX_SUCCESS)
            continue;
        // The buffer is the header plus the reported data size, zero-filled. For a size of 100 it
        // is sizeof(AAX_ChunkRecord) + 100 bytes, with type and size written before GetChunk fills
        // the data. A chunk whose ID, size or data cannot be read is left out.
        chunk.record.assign(sizeof(AAX_ChunkRecord) + size, 0);
        auto* record = reinterpret_cast<AAX_ChunkRecord*>(chunk.record.data());
        record->type = chunk.type;
        record->size = static_cast<int32_t>(size);
        if (parameters->GetChunk(chunk.type, record) == AAX_SUCCESS)
            chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// Every chunk is applied even after a failure, and requests are confirmed after each chunk. The
// function returns the first failure, or success when every chunk went in.
AAX_ResultCode AaxInstance::restoreChunks(const std::vector<Chunk>& chunks)
{
    AAX_ResultCode first = AAX_SUCCESS;
    for (const Chunk& chunk : chunks)
    {
        const AAX_ResultCode result = parameters->SetChunk(chunk.type, chunk.header());
        if (first == AAX_SUCCESS)
            first = result;
        confirmRequests();
    }
    return first;
}

bool AaxInstance::compareChunk(const Chunk& chunk)
{
    bool equal = false;
    // False both when the comparison call fails and when the effect reports a difference.
    return parameters->CompareActiveChunk(chunk.header(), &equal) == AAX_SUCCESS && equal;
}

std::unique_ptr<AaxEditor> AaxInstance::openEditor(void* nativeWindow, int32_t viewType)
{
    return std::make_unique<AaxEditor>(*this, nativeWindow, viewType);
}

// Editor ------------------------------------------------------------------------------

AaxEditor::AaxEditor(AaxInstance& instanceIn, void* nativeWindow, int32_t viewType)
    : instance(instanceIn)
{
    // With no GUI creation proc, or an object lacking the GUI interface, object stays null. The
    // editor still exists, but querySize answers false and the destructor does nothing.
    const AAX_CreationProc create = instance.module().creationProc(guiKind);
    IACFUnknown* made = create != nullptr ? create() : nullptr;
    void* gui = nullptr;
    if (made == nullptr || made->QueryInterface(IID_AAX_IACFEffectGUI, &gui) != ACF_OK)
        return;
    object = static_cast<AAX_IACFEffectGUI*>(gui);
    // The controller and the view container are made through the instance's host, which hands back
    // references; the editor keeps only the container's address.
    auto& controller = instance.host().make<aaxtest::FakeInstanceController>(instance.effectObject());
    object->Initialize(controller.unknown());
    if (nativeWindow != nullptr)
    {
        container = &instance.host().make<aaxtest::FakeViewContainer>();
        container->type = viewType;
        container->nativeView = nativeWindow;
        object->SetViewContainer(container->unknown());
    }
}

// The view is detached only when one was attached, and always before Uninitialize and Release.
AaxEditor::~AaxEditor()
{
    if (object == nullptr)
        return;
    if (container != nullptr)
        object->SetViewContainer(nullptr);
    object->Uninitialize();
    object->Release();
}

bool AaxEditor::querySize(AAX_ViewSize& size) const
{
    return object != nullptr && object->QueryViewSize(&size) == AAX_SUCCESS;
}
} // namespace grelvane::aaxhost
