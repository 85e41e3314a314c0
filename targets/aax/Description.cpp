// How GrelvaneAAX describes itself to the host at registration: one effect,
// one processing component per channel layout the processor and the host both
// take, and the creation functions of its two component objects.

#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/ACFEntryPoints.h"
#include "aax/host/AAX_ICollection.h"
#include "aax/host/AAX_IComponentDescriptor.h"
#include "aax/host/AAX_IDescriptionHost.h"
#include "aax/host/AAX_IEffectDescriptor.h"
#include "aax/host/AAX_IFeatureInfo.h"
#include "aax/host/AAX_IPropertyMap.h"
#include "aax/host/AAX_ProcessContract.h"
#include "targets/aax/EditorComponent.h"
#include "targets/aax/ProcessorComponent.h"

#include <memory>
#include <vector>

// The processor factory; describeEffect calls it once, only to read names, parameters and layouts,
// and deletes the result on return.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace grelvane::aax;

constexpr uint32_t effectCategory = 0x2000;
constexpr int32_t guiCreation = 1;
constexpr int32_t effectParametersCreation = 0;
constexpr uint32_t packageVersion = JucePlugin_VersionCode;
// Meter identifiers count up from this code in the order meters are described: the first gets the
// base, the third the base plus 2.
constexpr uint32_t meterIdentifierBase = AAX_FourCharacterCode("Metr");

// Component properties.
constexpr int32_t manufacturerProperty = 11;
constexpr int32_t productProperty = 12;
constexpr int32_t nativePluginTypeProperty = 13;
constexpr int32_t audioSuitePluginTypeProperty = 14;
constexpr int32_t canBypassProperty = 60;
constexpr int32_t inputLayoutProperty = 51;
constexpr int32_t outputLayoutProperty = 52;
constexpr int32_t multiMonoProperty = 304;
constexpr int32_t observesTransportProperty = 309;
// Meter properties.
constexpr int32_t meterTypeProperty = 200;
constexpr int32_t meterOrientationProperty = 201;

// What the host's channel-layout feature says of a layout it supports.
constexpr int32_t supportedByProperty = 4;
constexpr int32_t supported = 2;

// Pairs the host's code for a layout with the framework's channel set for it, so one loop can ask
// both the host and the processor.
struct Layout
{
    int32_t code;
    juce::AudioChannelSet set;
};

// The channel layouts this client knows, in the order it offers them.
const std::vector<Layout>& knownLayouts()
{
    // Built once, on first call; mono before stereo fixes the order components are added, with
    // input as the outer loop and output as the inner.
    static const std::vector<Layout> layouts{{AAX_ChannelLayoutMono, juce::AudioChannelSet::mono()},
                                             {AAX_ChannelLayoutStereo, juce::AudioChannelSet::stereo()}};
    return layouts;
}

bool isMeter(const juce::AudioProcessorParameter& parameter)
{
    // Only the category's upper 16 bits count: 0x20001 shifts to 2 and is a meter, while a
    // category below 0x10000 shifts to 0 and is not.
    return ((static_cast<uint32_t>(parameter.getCategory()) & 0xFFFF0000u) >> 16) == 2;
}

// The host's property for the code decides when the feature reports the expected support level and
// holds that property; in every other case the fallback below decides.
bool hostTakes(int32_t code, const AAX_IFeatureInfo* layouts)
{
    if (layouts != nullptr)
    {
        int32_t level = 0;
        if (layouts->SupportLevel(&level) == AAX_SUCCESS && level == supportedByProperty)
        {
            const std::unique_ptr<AAX_IPropertyMap> properties(layouts->AcquireProperties());
            // The host's answer for first-order ambisonics is read from its
            // second-order one, which it reports reliably.
            const int32_t asked = code == 0x000E0004 ? 0x00120009 : code;
            int32_t value = 0;
            if (properties != nullptr && properties->GetProperty(asked, &value))
                return value == supported;
        }
    }
    // Fallback: a code whose upper 16 bits are at most 12 is taken, so 0x000E0004 (14 after the
    // shift) is refused.
    return (static_cast<uint32_t>(code) >> 16) <= 12;
}

void describeComponent(AAX_IComponentDescriptor& component, const Layout& input, const Layout& output,
                       juce::AudioProcessor& processor, const std::vector<uint32_t>& meters)
{
    component.AddAudioIn(inputChannelsField);
    component.AddAudioOut(outputChannelsField);
    component.AddAudioBufferLength(bufferSizeField);
    component.AddDataInPort(bypassField, sizeof(int32_t), 1);
    component.AddMIDINode(midiInputField, AAX_MidiNodeLocalInput, JucePlugin_Name, 0xFFFF);
    component.AddPrivateData(instanceField, static_cast<int32_t>(sizeof(InstanceInfo)), 0);
    component.AddPrivateData(preparedField, static_cast<int32_t>(sizeof(int32_t)), 0);
    // With no meter parameters the meter field is still declared, as private data the size of a
    // pointer, so meterTapsField exists in every component.
    if (meters.empty())
        component.AddPrivateData(meterTapsField, static_cast<int32_t>(sizeof(uintptr_t)), 0);
    else
        component.AddMeters(meterTapsField, meters.data(), static_cast<uint32_t>(meters.size()));

    // On a null map the component keeps its fields but gets no properties or process procedure;
    // describeEffect adds it all the same.
    AAX_IPropertyMap* properties = component.NewPropertyMap();
    if (properties == nullptr)
        return;
    properties->AddProperty(manufacturerProperty, JucePlugin_AAXManufacturerCode);
    properties->AddProperty(productProperty, JucePlugin_AAXProductId);
    properties->AddProperty(canBypassProperty, 1);
    properties->AddProperty(inputLayoutProperty, input.code);
    properties->AddProperty(outputLayoutProperty, output.code);
    // The processor gives the plug-in type for exactly this input and output set, once with false
    // and once with true for the two properties.
    properties->AddProperty(nativePluginTypeProperty,
                            processor.getAAXPluginIDForMainBusConfig(input.set, output.set, false));
    properties->AddProperty(audioSuitePluginTypeProperty,
                            processor.getAAXPluginIDForMainBusConfig(input.set, output.set, true));
    properties->AddProperty(multiMonoProperty, 1);
    properties->AddProperty(observesTransportProperty, 1);

    // The processor has one input bus, so there is no side chain: its field
    // is private data the processing never reads.
    component.AddPrivateData(sideChainField, static_cast<int32_t>(sizeof(uintptr_t)), 0);

    uint32_t procedure = 0;
    // The procedure depends only on the output channel count, so components with the same output
    // but different inputs share one.
    const AAX_NativeProcessProc process = ProcessorComponent::processProcedure(output.set.size());
    component.AddNativeProcessProc(reinterpret_cast<const void*>(process), properties, nullptr, nullptr,
                                   &procedure);
}

void describeEffect(AAX_IEffectDescriptor& effect, const AAX_IFeatureInfo* layouts)
{
    // Set just before creation so the new processor sees the AAX wrapper type, and reset right
    // after so later creations in this process are not tagged.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    const std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    juce::StringArray names = processor->getAlternateDisplayNames();
    names.insert(0, JucePlugin_Name);
    // With false the comparison keeps letter case: an alternate equal to the plug-in's name is
    // dropped, one differing only in case stays.
    names.removeDuplicates(false);
    for (const auto& name : names)
        effect.AddName(name.toRawUTF8());
    effect.AddCategory(effectCategory);

    // Identifiers of described meters in parameter order; every component gets the same list. A
    // meter whose property map cannot be made is skipped and uses no identifier.
    std::vector<uint32_t> meters;
    for (auto* parameter : processor->getParameters())
        if (isMeter(*parameter))
            if (AAX_IPropertyMap* properties = effect.NewPropertyMap())
            {
                const auto category = static_cast<int32_t>(parameter->getCategory());
                // Categories 0x20000 to 0x20004 give types 0 to 4 (0x20003 gives 3); any other
                // meter category, such as 0x20009, gives 5.
                const int32_t type = category >= 0x20000 && category <= 0x20004 ? category - 0x20000 : 5;
                properties->AddProperty(meterTypeProperty, type);
                properties->AddProperty(meterOrientationProperty, 1);
                const auto identifier = meterIdentifierBase + static_cast<uint32_t>(meters.size());
                effect.AddMeterDescription(identifier, parameter->getName(1024).toRawUTF8(), properties);
                meters.push_back(identifier);
            }

    effect.AddCreationProc(&EditorComponent::create, guiCreation);
    effect.AddCreationProc(&ProcessorComponent::create, effectParametersCreation);

    // At most four pairs; each needs the host to take both codes and the processor to accept one
    // input and one output bus of those sets, so mono in with stereo out appears only if both
    // allow it.
    for (const Layout& input : knownLayouts())
        for (const Layout& output : knownLayouts())
        {
            if (!hostTakes(input.code, layouts) || !hostTakes(output.code, layouts))
                continue;
            juce::AudioProcessor::BusesLayout busLayout;
            busLayout.inputBuses.add(input.set);
            busLayout.outputBuses.add(output.set);
            if (!processor->checkBusesLayoutSupported(busLayout))
                continue;
            if (AAX_IComponentDescriptor* component = effect.NewComponentDescriptor())
            {
                describeComponent(*component, input, output, *processor, meters);
                effect.AddComponent(component);
            }
        }
}
} // namespace

AAX_ResultCode GetEffectDescriptions(AAX_ICollection* collection)
{
    // The framework stays initialised for the whole call, because describeEffect builds a
    // processor and queries it before this scope ends.
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;

    // Stays null when the collection has no description host; hostTakes then decides each layout
    // by its fallback alone.
    std::unique_ptr<AAX_IFeatureInfo> layouts;
    if (const AAX_IDescriptionHost* host = collection->DescriptionHost())
        layouts.reset(host->AcquireFeatureInfo(AAX_ChannelLayoutFeatureID));

    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    // A null descriptor returns before any processor is created, so nothing else is registered.
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    describeEffect(*effect, layouts.get());

    // The identifier macro is passed as its text; two package names are added, the description
    // first.
    collection->AddEffect(JUCE_STRINGIFY(JucePlugin_AAXIdentifier), effect);
    collection->SetManufacturerName(JucePlugin_Manufacturer);
    collection->AddPackageName(JucePlugin_Desc);
    collection->AddPackageName(JucePlugin_Name);
    collection->SetPackageVersion(packageVersion);
    return AAX_SUCCESS;
}
