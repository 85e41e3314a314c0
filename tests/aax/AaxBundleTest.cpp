// The built GrelvaneAAX bundle, driven by our AAX host through the whole life
// a host gives it, and compared with GrelvaneVST3 in our VST3 host.
#include "AaxBundleSupport.h"
#include "support/LogFilter.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/Rendering.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/common/AAX_CString.h"
#include "aax/effect/AAX_CChunkDataParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <thread>

using namespace grelvane::aaxhost;
using namespace grelvane::aaxhost::test;
using aaxtest::FakeComponentDescriptor;
using grelvane::test::ScopedLogFilter;
// The expected note of the VST3 hosting that the VST3 plug-in called the host
// from its own message thread: held back, while every other framework
// assertion fails the test.
using grelvane::host::isCallFromPluginMessageThread;

namespace
{
// The VST3 build of the same plug-in, whose path is set at build time. The tests load it in the
// VST3 host and compare parameters, files, latency and samples against it.
const juce::File vst3Bundle{GRELVANE_VST3_BUNDLE};

// The logged calls that begin with prefix ("Kind#n.operation").
std::vector<std::string> callsStartingWith(const aaxtest::FakeHost& host, const std::string& prefix)
{
    // rfind(prefix, 0) can match only at position 0, so only calls that start with prefix are
    // kept. A prefix ending in "(" keeps operation 1 from matching operation 13.
    std::vector<std::string> found;
    for (const std::string& call : host.log())
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

constexpr int32_t code(const char (&text)[5])
{
    // Returned as int32_t, the type of the property map's values, so the expected maps below can
    // mix codes with layout numbers.
    return static_cast<int32_t>(AAX_FourCharacterCode(text));
}
} // namespace

TEST(AaxBundle, ExportsAndRegistrationDescribeTheEffectFieldByField)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const EntryPoints& entries = module->entryPoints();
    aaxtest::FakeHost& host = module->registrationHost();

    uint64_t version = 0;
    EXPECT_EQ(entries.getSDKVersion(&version), 0);
    EXPECT_EQ(version, 0x0000020801345980u);
    // Seeded with a non-null value so the test sees registerComponent write null: no component is
    // handed out through this export, although the call answers 0.
    IACFUnknown* component = reinterpret_cast<IACFUnknown*>(1);
    EXPECT_EQ(entries.registerComponent(host.unknown(), IID_IACFUnknown, &component), 0);
    EXPECT_EQ(component, nullptr);
    void* factory = reinterpret_cast<void*>(1);
    // getClassFactory answers an error and also writes null into its output.
    EXPECT_EQ(entries.getClassFactory(host.unknown(), IID_IACFUnknown, IID_IACFUnknown, &factory), -20009);
    EXPECT_EQ(factory, nullptr);
    EXPECT_NE(module->pluginRecord(), nullptr);

    const auto& collection = module->collection();
    // Exactly one effect is in the collection. The package name list holds the same name twice,
    // and the version is compared as one packed number.
    ASSERT_EQ(collection.effects.size(), 1u);
    EXPECT_EQ(collection.effects[0].first, "com.Kestrune.Grelvane");
    EXPECT_EQ(collection.manufacturer, "Kestrune");
    EXPECT_EQ(collection.packageNames, (std::vector<std::string>{"Grelvane", "Grelvane"}));
    EXPECT_EQ(collection.packageVersion, 0x10202u);

    const auto& effect = module->effect();
    EXPECT_EQ(effect.names, (std::vector<std::string>{"Grelvane"}));
    EXPECT_EQ(effect.categories, (std::vector<uint32_t>{0x2000}));
    // Two creation functions, compared by the second member of each pair. According to the
    // message, the GUI's function comes first with 1.
    ASSERT_EQ(effect.creationProcs.size(), 2u);
    EXPECT_EQ(effect.creationProcs[0].second, 1) << "the GUI's creation function first";
    EXPECT_EQ(effect.creationProcs[1].second, 0);
    EXPECT_TRUE(callsStartingWith(host, "EffectDescriptor#1.7(").empty()) << "no resource texts";
    EXPECT_TRUE(callsStartingWith(host, "EffectDescriptor#1.8(").empty()) << "no meters";

    // One component per layout that the processor takes: mono and stereo, in
    // and out alike.
    using Kind = FakeComponentDescriptor::FieldKind;
    // Each field as (index, kind, size): indices run 0 to 8 without a gap, and every described
    // layout must list the same fields.
    const std::vector<std::tuple<uint32_t, Kind, uint32_t>> expectedFields{
        {0, Kind::audioIn, 0},     {1, Kind::audioOut, 0},    {2, Kind::bufferLength, 0},
        {3, Kind::dataPort, 4},    {4, Kind::midiNode, 0},    {5, Kind::privateData, 8},
        {6, Kind::privateData, 4}, {7, Kind::privateData, 8}, {8, Kind::privateData, 8}};
    const auto components = module->components();
    ASSERT_EQ(components.size(), 2u);
    // Each layout with its channel count; a component is looked up only with the same layout in
    // and out.
    for (const auto& [layout, format] :
         {std::pair{AAX_ChannelLayoutMono, 1}, std::pair{AAX_ChannelLayoutStereo, 2}})
    {
        SCOPED_TRACE(layout);
        const FakeComponentDescriptor* described = module->componentFor(layout, layout);
        ASSERT_NE(described, nullptr);
        std::vector<std::tuple<uint32_t, Kind, uint32_t>> fields;
        for (const auto& field : described->fields)
            fields.emplace_back(field.index, field.kind, field.size);
        EXPECT_EQ(fields, expectedFields);
        EXPECT_NE(described->nativeProcess, nullptr);

        const aaxtest::FakePropertyMap* properties = module->propertiesOf(*described);
        ASSERT_NE(properties, nullptr);
        // The processor's type identifiers: a tag and the layout's index in and out.
        const int32_t formats = (format << 8) | format;
        EXPECT_EQ(properties->values, (std::map<int32_t, int32_t>{{11, code("Kstn")},
                                                                  {12, code("Grvf")},
                                                                  {13, code("jcaa") + formats},
                                                                  {14, code("jyaa") + formats},
                                                                  {51, layout},
                                                                  {52, layout},
                                                                  {60, 1},
                                                                  {304, 1},
                                                                  {309, 1}}));
        // No property of either component is set to a pointer.
        EXPECT_TRUE(properties->pointers.empty());
    }
    for (const char* described : {"ComponentDescriptor#1", "ComponentDescriptor#2"})
    {
        // Each of the two descriptors gets exactly one call to operation 13 and one to operation
        // 9, with the arguments shown.
        EXPECT_EQ(callsStartingWith(host, std::string(described) + ".13("),
                  (std::vector<std::string>{std::string(described) + ".13(4, 0, \"Grelvane\", 65535)"}));
        EXPECT_EQ(callsStartingWith(host, std::string(described) + ".9("),
                  (std::vector<std::string>{std::string(described) + ".9(3, 4, 1)"}));
    }

    // Registration leaves nothing alive but the plug-in record it handed out.
    EXPECT_EQ(module->liveObjects(), 0);
}

TEST(AaxBundle, IsShapedLikeTheVst3Bundle)
{
    // The binary in Contents/<architecture>/, the editor's pictures in
    // Contents/Resources, the same files as the VST3 bundle carries.
    const juce::File aax(bundle);
    // findBinary locates the library inside each bundle. The AAX binary must sit two levels under
    // Contents, in a directory with the same name as the VST3 bundle's architecture directory.
    const juce::File binary(findBinary(bundle));
    EXPECT_EQ(binary.getFileName(), "Grelvane.so");
    EXPECT_EQ(binary.getParentDirectory().getParentDirectory(), aax.getChildFile("Contents"));
    EXPECT_EQ(binary.getParentDirectory().getFileName(),
              juce::File(findBinary(vst3Bundle.getFullPathName().toStdString()))
                  .getParentDirectory()
                  .getFileName());

    const auto picturesOf = [](const juce::File& resources)
    {
        juce::StringArray names;
        for (const auto& file : resources.findChildFiles(juce::File::findFiles, true))
            names.add(file.getRelativePathFrom(resources));
        // Both lists are sorted the same way (case-sensitive), so the comparison does not depend
        // on the order in which the directory walk returns files.
        names.sort(false);
        return names;
    };
    const auto aaxPictures = picturesOf(aax.getChildFile("Contents/Resources"));
    // 212 files found recursively, one of them at the top level with the name shown.
    EXPECT_EQ(aaxPictures.size(), 212);
    EXPECT_TRUE(aaxPictures.contains("Grelvane_Base.png"));
    EXPECT_EQ(aaxPictures, picturesOf(vst3Bundle.getChildFile("Contents/Resources")));
}

TEST(AaxBundle, OnlyLayoutsTheHostTakesAreDescribed)
{
    // A host that reports its layouts by property and refuses mono.
    const auto module = loadModule(
        [](aaxtest::FakeHost& host)
        {
            // Reports mono paired with 0 and stereo with 2. Of the two layouts the default host
            // describes, only stereo keeps a component.
            host.addFeature(AAX_ChannelLayoutFeatureID, 4,
                            {{AAX_ChannelLayoutMono, 0}, {AAX_ChannelLayoutStereo, 2}});
        });
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->components().size(), 1u);
    EXPECT_NE(module->componentFor(AAX_ChannelLayoutStereo, AAX_ChannelLayoutStereo), nullptr);
}

TEST(AaxBundle, ParametersAsTheHostSeesThemMatchTheVst3Ones)
{
    ScopedLogFilter assertions{isCallFromPluginMessageThread};
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const auto parameters = instance->describeParameters();
    // 43 parameters: the 42 matched by name below, plus the bypass, which is checked on its own at
    // the end.
    ASSERT_EQ(parameters.size(), 43u);

    juce::String error;
    const auto vst3 = grelvane::host::HostedPlugin::load(vst3Bundle, error);
    ASSERT_NE(vst3, nullptr) << error;
    int compared = 0;
    // Matching is by display name, not by id. A VST3 parameter without an AAX namesake is skipped
    // silently, so the count checked after the loop is what reveals a missing one.
    for (const auto& vst3Parameter : vst3->describeParameters())
        for (const ParameterInfo& p : parameters)
            if (juce::String(p.name) == vst3Parameter.name)
            {
                SCOPED_TRACE(p.id);
                ++compared;
                EXPECT_EQ(juce::String(p.name), vst3Parameter.name);
                // The short name is the first four characters of the full name.
                EXPECT_EQ(juce::String(p.shortName), vst3Parameter.name.substring(0, 4));
                EXPECT_EQ(static_cast<float>(p.defaultValue), vst3Parameter.defaultValue);
                EXPECT_EQ(juce::String(p.defaultText), vst3Parameter.defaultText);
                EXPECT_EQ(p.automatable, vst3Parameter.automatable);
                // Type 0 is a discrete parameter, with its step count taken from the VST3 side. A
                // continuous parameter reports 2048 steps, except currentPresetIndex, whose steps
                // are left unchecked.
                EXPECT_EQ(p.type, vst3Parameter.discrete ? 0 : 1);
                if (vst3Parameter.discrete)
                {
                    EXPECT_EQ(p.steps, vst3Parameter.numSteps);
                }
                else if (p.id != "currentPresetIndex")
                {
                    EXPECT_EQ(p.steps, 2048);
                }
            }
    // 42 name matches; one AAX parameter has no VST3 namesake.
    EXPECT_EQ(compared, 42);

    // The bypass is the last parameter: two steps, discrete, off by default.
    const ParameterInfo& bypass = parameters.back();
    EXPECT_EQ(bypass.id, "MasterBypassID");
    EXPECT_EQ(bypass.name, "Master Bypass");
    EXPECT_EQ(bypass.steps, 2);
    EXPECT_EQ(bypass.type, 0);
    EXPECT_EQ(bypass.defaultValue, 0.0);
}

TEST(AaxBundle, AutomationIsRequestedConfirmedAndReachesTheSound)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    aaxtest::FakeHost& host = instance->host();
    // Clears the log so that the automation calls checked below are only those made by this
    // sequence.
    host.takeLog();

    AAX_IACFEffectParameters_V4& effect = instance->effect();
    // A set made by the host does not change the value directly. It asks the automation delegate
    // (operation 3), and the value takes effect when confirmRequests answers that request,
    // returning the 1 it confirmed. Touch and release show up as operations 5 and 6 around the
    // request.
    EXPECT_EQ(effect.TouchParameter("m1mix"), AAX_SUCCESS);
    EXPECT_EQ(effect.SetParameterNormalizedValue("m1mix", 1.0), AAX_SUCCESS);
    EXPECT_EQ(instance->confirmRequests(), 1);
    EXPECT_EQ(effect.ReleaseParameter("m1mix"), AAX_SUCCESS);
    const auto calls = host.callsTo("AutomationDelegate");
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "AutomationDelegate#1.5(\"m1mix\")");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AutomationDelegate#1.3(\"m1mix\", 1)"), calls.end());
    EXPECT_EQ(calls.back(), "AutomationDelegate#1.6(\"m1mix\")");
    EXPECT_EQ(instance->getValue("m1mix"), 1.0);
    // The text at the top of the range is "100.0".
    EXPECT_EQ(instance->textOf("m1mix", 1.0), "100.0");

    // A value the host confirms by itself reaches the processor and the sound.
    auto dry = sweep(48000.0, 0.25, 2);
    auto wet = dry;
    render(*instance, dry, 256);
    // An update is the host's own confirmed value. It takes effect at once without a request, so
    // the same dry input rendered before and after must differ.
    effect.UpdateParameterNormalizedValue("m1drive", 1.0, 0);
    EXPECT_EQ(instance->getValue("m1drive"), 1.0);
    render(*instance, wet, 256);
    EXPECT_FALSE(compare(dry, wet).identical());

    int32_t changes = 0;
    // The change counter covers at least the two changes made above.
    effect.GetNumberOfChanges(&changes);
    EXPECT_GE(changes, 2);
}

TEST(AaxBundle, HostValuesThatAreNoNumberChangeNothingAndOthersAreTakenWithinTheRange)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->setParameter("m1mix", 0.5));
    const auto savedBefore = instance->saveChunks();
    const auto before = instance->describeParameters();
    AAX_IACFEffectParameters_V4& effect = instance->effect();
    aaxtest::FakeHost& host = instance->host();
    host.takeLog();

    // Neither the parameter objects (what the host sees and the controls chunk
    // saves) nor the processor take it, and nothing is asked of the host.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each id goes through all five value entry points with NaN. Every call answers success, yet
    // no value, chunk or host call changes.
    for (const char* id : {"m1mix", "m1var", "MasterBypassID"})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(effect.SetParameterNormalizedValue(id, nan), AAX_SUCCESS);
        EXPECT_EQ(effect.SetParameterNormalizedRelative(id, nan), AAX_SUCCESS);
        EXPECT_EQ(effect.UpdateParameterNormalizedValue(id, nan, 0), AAX_SUCCESS);
        EXPECT_EQ(effect.UpdateParameterNormalizedRelative(id, nan), AAX_SUCCESS);
        EXPECT_EQ(effect.SetParameterDefaultNormalizedValue(id, nan), AAX_SUCCESS);
    }
    // 0 confirmed, because no request was made.
    EXPECT_EQ(instance->confirmRequests(), 0);
    EXPECT_TRUE(host.callsTo("AutomationDelegate").empty());
    const auto after = instance->describeParameters();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].value, before[i].value) << after[i].id;
    const auto savedAfter = instance->saveChunks();
    ASSERT_EQ(savedAfter.size(), savedBefore.size());
    // Both saved chunks are byte-for-byte the same as before the NaN calls.
    for (size_t i = 0; i < savedAfter.size(); ++i)
        EXPECT_EQ(savedAfter[i].record, savedBefore[i].record) << i;

    // Such a value has no text, and a text that reads as one gives no value
    // (the plug-in's framework reads it and reports it in its range conversion).
    ScopedLogFilter expected{grelvane::test::isRangeAssertion};
    AAX_CString text("kept");
    // The conversion is refused and the output string keeps its "kept" text.
    EXPECT_EQ(effect.GetParameterStringFromValue("m1var", nan, &text, 32),
              AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_STREQ(text.Text(), "kept");
    double value = -1.0;
    // A text that parses to NaN is refused, and the output double keeps its -1 seed.
    EXPECT_EQ(effect.GetParameterValueFromString("m1mix", &value, AAX_CString("nan")),
              AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_EQ(value, -1.0);

    // Values beyond the ends are taken at the end, by the processor too.
    const double infinity = std::numeric_limits<double>::infinity();
    // 1e300 is clamped to 1.0, and 2.0 on the two-step bypass is clamped to 1.0.
    EXPECT_EQ(effect.UpdateParameterNormalizedValue("m1mix", 1e300, 0), AAX_SUCCESS);
    EXPECT_EQ(instance->getValue("m1mix"), 1.0);
    EXPECT_EQ(effect.UpdateParameterNormalizedValue("MasterBypassID", 2.0, 0), AAX_SUCCESS);
    EXPECT_EQ(instance->getValue("MasterBypassID"), 1.0);
    // A relative change goes through a request like a set does. -infinity therefore ends at 0.0
    // only after confirmRequests.
    EXPECT_EQ(effect.SetParameterNormalizedRelative("m1out", -infinity), AAX_SUCCESS);
    instance->confirmRequests();
    EXPECT_EQ(instance->getValue("m1out"), 0.0);
    // The text of an infinite value is the text of the top of the range, and -infinity reads as
    // the bottom, "0.0".
    EXPECT_EQ(instance->textOf("m1var", infinity), instance->textOf("m1var", 1.0));
    EXPECT_EQ(instance->textOf("m1mix", -infinity), "0.0");
}

TEST(AaxBundle, MasterBypassTravelsAsAPacketAndPassesTheSignalThrough)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    // Oversampling is turned off so there is no latency and the bypassed output can equal the
    // input sample for sample. The wait is needed because latency is reported from the plug-in's
    // message thread.
    ASSERT_TRUE(instance->setParameterText(instance->findParameter("Oversample"), "Off"));
    ASSERT_TRUE(instance->setParameter("m1mix", 1.0));
    ASSERT_TRUE(instance->setParameter("m1drive", 1.0));
    ASSERT_TRUE(eventually([&] { return instance->latency() == 0; }));

    const auto input = sweep(48000.0, 0.2, 2);
    auto processed = input;
    render(*instance, processed, 128);
    EXPECT_FALSE(compare(input, processed).identical());

    instance->host().takeLog();
    ASSERT_TRUE(instance->setParameter("MasterBypassID", 1.0));
    // The controller's packet 3 now holds the bypass value the audio reads, and operation 10,
    // which posts it, is called once for the one change.
    EXPECT_EQ(instance->host().controller().packet(3), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(callsStartingWith(instance->host(), "Controller#1.10(").size(), 1u) << "posted once";
    auto bypassed = input;
    render(*instance, bypassed, 128);
    // While bypassed, every sample passes through unchanged.
    EXPECT_TRUE(compare(input, bypassed).identical());
}

TEST(AaxBundle, ProcessesEveryRateAndBlockSizeAsTheVst3BundleDoes)
{
    // The same input and settings through both formats give the same samples,
    // bit for bit: both clients drive the same processor with the same
    // normalised values in the same blocks.
    ScopedLogFilter assertions{isCallFromPluginMessageThread};
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);

    const std::vector<std::pair<const char*, const char*>> settings{
        {"Oversample", "4x"},   {"Tube In", "18"}, {"Tube Mix", "100"}, {"Foldback In", "9"},
        {"Foldback Mix", "35"}, {"Tone", "20"},    {"Low Cut", "40"},   {"Tape Mix", "50"}};
    // 3 rates times 4 block sizes, 12 runs, each with new instances on both sides. A block of 1
    // renders only 0.05 s, which at 48000 Hz is 2400 one-sample calls.
    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const int block : {1, 256, 1000, 4096})
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, block " + std::to_string(block));
            const auto instance = makeInstance(*module, rate, 2);
            ASSERT_NE(instance, nullptr);
            // Settings are applied by display text, through findParameter, which turns the name
            // into the AAX id.
            for (const auto& [name, text] : settings)
                ASSERT_TRUE(instance->setParameterText(instance->findParameter(name), text)) << name;

            juce::String error;
            const auto vst3 = grelvane::host::HostedPlugin::load(vst3Bundle, error);
            ASSERT_NE(vst3, nullptr) << error;
            for (const auto& [name, text] : settings)
                vst3->setParameterText(name, text);
            // The VST3 side needs its channel count and prepare(rate, block) before it renders.
            ASSERT_TRUE(vst3->setChannels(2));
            vst3->prepare(rate, block);

            const auto input = sweep(rate, block == 1 ? 0.05 : 0.5, 2);
            auto viaAax = input;
            auto viaVst3 = input;
            render(*instance, viaAax, block);
            grelvane::host::render(*vst3, viaVst3, block);
            vst3->release();

            EXPECT_TRUE(grelvane::host::isFinite(viaAax));
            const Difference difference = compare(viaAax, viaVst3);
            EXPECT_TRUE(difference.identical())
                << "first difference at " << difference.firstAt << ", largest " << difference.largest;
            // The output must differ from the input, so two unprocessed passthroughs cannot pass
            // as a match.
            EXPECT_FALSE(compare(input, viaAax).identical());
        }
}

TEST(AaxBundle, LatencyFollowsTheOversamplingChoice)
{
    ScopedLogFilter assertions{isCallFromPluginMessageThread};
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    juce::String error;
    const auto vst3 = grelvane::host::HostedPlugin::load(vst3Bundle, error);
    ASSERT_NE(vst3, nullptr) << error;
    ASSERT_TRUE(vst3->setChannels(2));
    vst3->prepare(48000.0, 512);

    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const std::string oversample = instance->findParameter("Oversample");
    std::map<std::string, int32_t> latencies;
    // Off is set first and last, so the final check also shows the latency falling back to 0 after
    // a nonzero choice. The map keeps the last value reported for each choice.
    for (const char* choice : {"Off", "4x", "2x", "Off"})
    {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(instance->setParameterText(oversample, choice));
        vst3->setParameterText("Oversample", choice);
        // Each plug-in reports the change from its own message thread: the
        // AAX one through the controller.
        const bool off = std::string(choice) == "Off";
        // Waits until both reports agree and the latency is 0 exactly when oversampling is off,
        // because each plug-in reports from its own message thread.
        EXPECT_TRUE(eventually(
            [&]
            {
                const int32_t latency = instance->latency();
                return latency == vst3->getProcessorLatency() && off == (latency == 0);
            }))
            << instance->latency() << " against " << vst3->getProcessorLatency();
        latencies[choice] = instance->latency();
    }
    EXPECT_EQ(latencies["Off"], 0);
    EXPECT_GT(latencies["2x"], 0);
    EXPECT_GT(latencies["4x"], 0);
}

namespace
{
// A linear search by four-character type that returns null when the type is absent. The pointer
// refers into chunks and is valid only while that vector lives.
const Chunk* chunkOfType(const std::vector<Chunk>& chunks, const char (&type)[5])
{
    for (const Chunk& chunk : chunks)
        if (chunk.type == AAX_FourCharacterCode(type))
            return &chunk;
    return nullptr;
}
} // namespace

TEST(AaxBundle, ChunksCarryEveryParameterAndTheMidiMappingsIntoAFreshInstance)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    std::vector<Chunk> saved;
    std::vector<ParameterInfo> before;
    {
        const auto source = makeInstance(*module);
        ASSERT_NE(source, nullptr);
        // Every parameter away from its default (choices to their last step).
        for (const ParameterInfo& p : source->describeParameters())
            if (p.id != "MasterBypassID")
                source->setParameter(p.id, p.defaultValue < 0.5 ? (p.type == 0 ? 1.0 : 0.8125) : 0.125);
        auto chunks = source->saveChunks();
        ASSERT_EQ(chunks.size(), 2u);
        // The controls chunk comes first and the state chunk second; tests that index saveChunks()
        // by position depend on this order.
        EXPECT_EQ(chunks[0].type, AAX_FourCharacterCode("elck"));
        EXPECT_EQ(chunks[1].type, AAX_FourCharacterCode("juce"));
        // The state chunk carries the processor's state blob as it is.
        const auto* blob = AAX_ChunkData(chunks[1].header());
        // The blob starts with the four-byte marker that JUCE's copyXmlToBinary writes, so
        // getXmlFromBinary reads it back to a PARAMETERS element.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob), 4), "VC2!");
        EXPECT_EQ(juce::AudioProcessor::getXmlFromBinary(blob, chunks[1].header()->size)->getTagName(),
                  "PARAMETERS");
        // Restores the state with a MIDI mapping added, so that the chunks saved next carry the
        // mapping into the fresh instance.
        ASSERT_EQ(source->restoreChunks({withMidiMappings(
                      chunks[1], R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/></MIDI_MAPPINGS>)")}),
                  AAX_SUCCESS);
        saved = source->saveChunks();
        before = source->describeParameters();
        EXPECT_TRUE(source->compareChunk(saved[0]));
        EXPECT_TRUE(source->compareChunk(saved[1])) << "the state chunk always compares as equal";
    }

    const auto fresh = makeInstance(*module);
    ASSERT_NE(fresh, nullptr);
    // A fresh instance at its defaults does not match the moved-off-default controls chunk.
    EXPECT_FALSE(fresh->compareChunk(saved[0]));
    ASSERT_EQ(fresh->restoreChunks(saved), AAX_SUCCESS);
    const auto after = fresh->describeParameters();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        // Both the value and its display text come through the restore.
        EXPECT_EQ(after[i].value, before[i].value) << after[i].id;
        EXPECT_EQ(after[i].valueText, before[i].valueText) << after[i].id;
    }
    EXPECT_TRUE(fresh->compareChunk(saved[0]));
    fresh->setParameter("tone", 0.25);
    // Changing one value makes the controls chunk compare unequal again.
    EXPECT_FALSE(fresh->compareChunk(saved[0]));

    // The mapping came along: controller 7 on channel 1 moves "m1drive", and
    // the plug-in asks the host for the new value from its message thread.
    const std::vector<AAX_MidiPacket> controller{{0, 3, {0xB0, 7, 0}}};
    juce::AudioBuffer<float> block(2, 256);
    block.clear();
    std::vector<float*> channels{block.getWritePointer(0), block.getWritePointer(1)};
    // Timestamp 0, three bytes: a controller change on channel 1 for controller 7 with value 0.
    fresh->process(channels.data(), 256, controller);
    EXPECT_TRUE(eventually(
        [&]
        {
            // Confirms again on each poll, because the request comes later from the plug-in's
            // message thread and must be answered before the value changes.
            fresh->confirmRequests();
            const auto calls = fresh->host().callsTo("AutomationDelegate");
            return std::find(calls.begin(), calls.end(), "AutomationDelegate#1.3(\"m1drive\", 0)") !=
                   calls.end();
        }));
    EXPECT_EQ(fresh->getValue("m1drive"), 0.0);
}

TEST(AaxBundle, TheStateChunkAloneTellsTheHostEveryRestoredValue)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    Chunk state;
    std::vector<ParameterInfo> restored;
    {
        const auto source = makeInstance(*module);
        ASSERT_NE(source, nullptr);
        // Every parameter away from its default, so that each one changes.
        for (const ParameterInfo& p : source->describeParameters())
            if (p.id != "MasterBypassID")
                source->setParameter(p.id, p.defaultValue < 0.5 ? (p.type == 0 ? 1.0 : 0.8125) : 0.125);
        const auto saved = source->saveChunks();
        ASSERT_NE(chunkOfType(saved, "juce"), nullptr);
        state = *chunkOfType(saved, "juce");
        restored = source->describeParameters();
    }

    // A host that keeps only the plug-in's own state is sent every restored
    // value, and once it confirms them its own copy (what the controls chunk
    // carries) holds them.
    const auto fresh = makeInstance(*module);
    ASSERT_NE(fresh, nullptr);
    // Restores only the state chunk. The plug-in asks for each restored value through the
    // automation delegate instead of setting it.
    EXPECT_EQ(fresh->effect().SetChunk(state.type, state.header()), AAX_SUCCESS);
    std::map<std::string, double> sent;
    for (const auto& [id, value] : fresh->host().automationDelegate().takeRequests())
    {
        sent[id] = value;
        // The test acts as the host, confirming each requested value with an update, which is how
        // the host's copy (and so the controls chunk) receives it.
        fresh->effect().UpdateParameterNormalizedValue(id.c_str(), value, 0);
    }
    const auto saved = fresh->saveChunks();
    ASSERT_NE(chunkOfType(saved, "elck"), nullptr);
    AAX_CChunkDataParser hostCopy;
    // Reads the saved controls chunk, as the host's copy, by parameter id with FindDouble.
    hostCopy.LoadChunk(chunkOfType(saved, "elck")->header());
    for (const ParameterInfo& p : restored)
    {
        if (p.id == "MasterBypassID")
            continue;
        SCOPED_TRACE(p.id);
        EXPECT_EQ(fresh->getValue(p.id), p.value);
        // Every restored id except the bypass was sent, with the value it had in the source.
        EXPECT_EQ(sent.count(p.id), 1u);
        EXPECT_EQ(sent[p.id], p.value);
        double held = -1.0;
        EXPECT_TRUE(hostCopy.FindDouble(p.id.c_str(), &held));
        EXPECT_EQ(held, p.value);
    }
}

TEST(AaxBundle, ARestoreAppliesItsChunkWhateverTheHostCallsFromInsideIt)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const Chunk atDefaults = instance->saveChunks().at(0);
    for (const ParameterInfo& p : instance->describeParameters())
        if (p.id != "MasterBypassID")
            instance->setParameter(p.id, p.defaultValue < 0.5 ? (p.type == 0 ? 1.0 : 0.8125) : 0.125);
    const Chunk changed = instance->saveChunks().at(0);
    ASSERT_EQ(changed.type, AAX_FourCharacterCode("elck"));
    const auto wanted = instance->describeParameters();

    // From inside the restore, at each value it asks for, the host compares
    // the state with a chunk (a compare light) or saves it (an autosave).
    // Until the host confirms the requests the values are the old ones.
    aaxtest::FakeAutomationDelegate& delegate = instance->host().automationDelegate();
    // Two nested calls, each true only when the instance still looks like it did at defaults: a
    // comparison with the defaults chunk, and a save whose bytes equal it.
    const std::map<std::string, std::function<bool()>> nestedCalls{
        {"compare", [&] { return instance->compareChunk(atDefaults); }},
        {"save", [&] { return instance->saveChunks().at(0).record == atDefaults.record; }},
    };
    for (const auto& [name, nestedCall] : nestedCalls)
    {
        SCOPED_TRACE(name);
        // Goes back to defaults before each round, so every round starts the changed restore from
        // the same place.
        ASSERT_EQ(instance->restoreChunks({atDefaults}), AAX_SUCCESS);
        ASSERT_TRUE(instance->compareChunk(atDefaults));
        int nested = 0, nestedAsAlone = 0;
        delegate.onSetValueRequest = [&, call = nestedCall](const std::string&, double)
        {
            ++nested;
            nestedAsAlone += call() ? 1 : 0;
        };
        // Each value request made during this restore runs the nested call before the restore
        // continues.
        EXPECT_EQ(instance->effect().SetChunk(changed.type, changed.header()), AAX_SUCCESS);
        delegate.onSetValueRequest = nullptr;
        instance->confirmRequests();

        // 42 requests, each of which ran the nested call, and every one of them still saw the
        // instance at defaults, since nothing had been confirmed yet.
        EXPECT_EQ(nested, 42);
        EXPECT_EQ(nestedAsAlone, nested);
        for (const ParameterInfo& p : wanted)
            EXPECT_EQ(instance->getValue(p.id), p.value) << p.id;
        // Once confirmed, every value and the saved controls chunk match the changed state byte
        // for byte.
        EXPECT_EQ(instance->saveChunks().at(0).record, changed.record);
    }
}

TEST(AaxBundle, MidiPacketsClaimingMoreThanTheirFourBytesAreSkippedAndTheNextArrives)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const auto saved = instance->saveChunks();
    const Chunk* state = chunkOfType(saved, "juce");
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(instance->restoreChunks({withMidiMappings(
                  *state, R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/></MIDI_MAPPINGS>)")}),
              AAX_SUCCESS);
    // Puts m1drive at 0.5, so that both the skipped top value and the final 0 would be changes
    // that show up.
    ASSERT_TRUE(instance->setParameter("m1drive", 0.5));
    instance->host().takeLog();

    // A system exclusive start that claims 64 bytes, controller 7 on channel 1
    // to its top claiming 5, then controller 7 to 0 within its four bytes:
    // only the last counts. Read as long as it claims, the first packet runs
    // past the end of the host's packets (the sanitizer build reports that).
    const std::vector<AAX_MidiPacket> packets{
        {0, 64, {0xF0, 0x7E, 0x7F, 0x09}}, {1, 5, {0xB0, 7, 127, 0}}, {2, 3, {0xB0, 7, 0, 0}}};
    juce::AudioBuffer<float> block(2, 256);
    block.clear();
    std::vector<float*> channels{block.getWritePointer(0), block.getWritePointer(1)};
    // The packets are sent with the mapping in place: controller 7 on channel 1 moves m1drive.
    instance->process(channels.data(), 256, packets);
    const auto requested = [&](const char* call)
    {
        const auto calls = instance->host().callsTo("AutomationDelegate");
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    // The plug-in asks in the packets' order: once the last one's request is
    // there, the one before it would be too.
    EXPECT_TRUE(eventually([&] { return requested("AutomationDelegate#1.3(\"m1drive\", 0)"); }));
    // The second packet claimed 5 bytes and was skipped, so its request for the top value never
    // appears.
    EXPECT_FALSE(requested("AutomationDelegate#1.3(\"m1drive\", 1)"));
}

TEST(AaxBundle, MalformedChunksAreRefusedOrIgnoredWithoutReadingOutside)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    instance->setParameter("tone", 0.75);
    const auto good = instance->saveChunks();
    const auto before = instance->describeParameters();

    // Each record holds exactly its size field's bytes, so any read past them
    // is one the sanitizer builds report.
    const auto record = [](uint32_t type, const std::vector<uint8_t>& data, int32_t size)
    {
        Chunk chunk;
        chunk.type = type;
        chunk.record.assign(sizeof(AAX_ChunkRecord) + data.size(), 0);
        std::copy(data.begin(), data.end(), chunk.record.end() - static_cast<std::ptrdiff_t>(data.size()));
        auto* header = reinterpret_cast<AAX_ChunkRecord*>(chunk.record.data());
        header->type = type;
        header->size = size;
        return chunk;
    };
    const uint32_t elck = AAX_FourCharacterCode("elck");
    const uint32_t juce = AAX_FourCharacterCode("juce");
    const Chunk* stateChunk = chunkOfType(good, "juce");
    ASSERT_NE(stateChunk, nullptr);
    const std::vector<uint8_t> state(stateChunk->record.begin() + sizeof(AAX_ChunkRecord),
                                     stateChunk->record.end());

    // Chunks of both known types: empty, too short, truncated mid-entry, with bytes that are not
    // in the expected form, with a negative size, with only a marker, and the first half of a real
    // state blob.
    std::vector<Chunk> malformed{
        record(elck, {}, 0),
        record(elck, {1, 1, 1}, 3),
        record(elck, {1, 1, 1, 1, 'd', '_', 't', 'o', 'n', 'e', 0, 0, 0x3F}, 13),
        record(elck, {1, 1, 1, 1, 'r', '_', 't', 'o', 'n', 'e'}, 10),
        record(elck, {0xFF, 0x00, 0x7F, 0x80, 0x01}, 5),
        record(juce, {}, 0),
        record(juce, {}, -5),
        record(juce, {'V', 'C', '2', '!', 0xFF, 0xFF, 0, 0}, 8),
        record(juce, std::vector<uint8_t>(state.begin(), state.begin() + static_cast<long>(state.size() / 2)),
               static_cast<int32_t>(state.size() / 2)),
        record(juce, {0xDE, 0xAD, 0xBE, 0xEF}, 4),
    };
    for (size_t i = 0; i < malformed.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Each restore answers success and leaves every value where it was.
        EXPECT_EQ(instance->restoreChunks({malformed[i]}), AAX_SUCCESS);
        // The comparison's result is ignored; the call only has to finish without reading outside
        // the record.
        instance->compareChunk(malformed[i]);
        const auto after = instance->describeParameters();
        for (size_t p = 0; p < after.size(); ++p)
            EXPECT_EQ(after[p].value, before[p].value) << after[p].id;
    }
    // A chunk of a type the plug-in does not have is refused.
    EXPECT_EQ(instance->restoreChunks({record(AAX_FourCharacterCode("xxxx"), {1, 1, 1, 1}, 4)}), -20007);
}

TEST(AaxBundle, EditorWithoutWindowAnswersItsSizeAndHighlights)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    {
        const auto editor = instance->openEditor(nullptr);
        ASSERT_NE(editor->gui(), nullptr);
        // The editor's GUI object adds one to the module's live objects, and closing the editor
        // brings the count back to 1.
        EXPECT_EQ(module->liveObjects(), 2);
        AAX_ViewSize size{};
        ASSERT_TRUE(editor->querySize(size));
        // The editor's opening size, vertical first.
        EXPECT_EQ(size.vertical, 630.0f);
        EXPECT_EQ(size.horizontal, 1120.0f);
        EXPECT_EQ(editor->gui()->SetParameterHighlight("m1drive", true, 0), AAX_SUCCESS);
        EXPECT_EQ(editor->gui()->SetParameterHighlight("m1drive", false, 0), AAX_SUCCESS);
        // Even an unknown parameter id answers success.
        EXPECT_EQ(editor->gui()->SetParameterHighlight("nothing", true, 2), AAX_SUCCESS);
        EXPECT_EQ(editor->gui()->ParameterUpdated("m1drive"), AAX_SUCCESS);
    }
    EXPECT_EQ(module->liveObjects(), 1);
}

TEST(AaxBundle, AViewOfAnotherTypeGetsNoEditorAndEveryObjectGoesAtTheEnd)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    {
        const auto instance = makeInstance(*module);
        ASSERT_NE(instance, nullptr);
        int fakeWindow = 0;
        // A pointer to an int stands in for the window, with view type 2, which the plug-in does
        // not put its editor into.
        const auto editor = instance->openEditor(&fakeWindow, 2);
        ASSERT_NE(editor->view(), nullptr);
        // Sized and told about every parameter, but never put into the view.
        const auto calls = instance->host().callsTo("ViewContainer");
        EXPECT_NE(std::find(calls.begin(), calls.end(), "ViewContainer#1.1()"), calls.end());
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call)
                                { return call.rfind("ViewContainer#1.2", 0) == 0; }),
                  1);
    }
    // With the instance gone too, nothing of the module is alive.
    EXPECT_EQ(module->liveObjects(), 0) << "ACFCanUnloadNow back to 0";
}

TEST(AaxBundle, ASecondGuiObjectTakesTheEditorOverAndEitherMayGoFirst)
{
    // A host that re-docks or reopens a window makes the new GUI object before
    // it releases the old one: only one of them may hold the editor.
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    for (const bool olderGoesFirst : {true, false})
    {
        SCOPED_TRACE(olderGoesFirst ? "the older goes first" : "the newer goes first");
        auto older = instance->openEditor(nullptr);
        auto newer = instance->openEditor(nullptr);
        ASSERT_NE(older->gui(), nullptr);
        ASSERT_NE(newer->gui(), nullptr);
        // The instance plus the two GUI objects.
        EXPECT_EQ(module->liveObjects(), 3);

        // The newer shows the editor; the older answers as one without an editor.
        const auto expectEditorIn = [](AaxEditor& editor, bool holds)
        {
            AAX_ViewSize size{};
            // A GUI object without the editor answers AAX_ERROR_NULL_OBJECT for size and
            // highlight, while ParameterUpdated succeeds either way.
            const AAX_ResultCode expected = holds ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
            EXPECT_EQ(editor.gui()->QueryViewSize(&size), expected);
            EXPECT_EQ(editor.gui()->SetParameterHighlight("m1drive", true, 1), expected);
            EXPECT_EQ(editor.gui()->SetParameterHighlight("m1drive", false, 1), expected);
            EXPECT_EQ(editor.gui()->ParameterUpdated("m1drive"), AAX_SUCCESS);
        };
        expectEditorIn(*newer, true);
        expectEditorIn(*older, false);

        if (olderGoesFirst)
        {
            older.reset();
            expectEditorIn(*newer, true);
            newer.reset();
        }
        else
        {
            newer.reset();
            // The older object does not take the editor back when the newer one goes.
            expectEditorIn(*older, false);
            older.reset();
        }
        EXPECT_EQ(module->liveObjects(), 1);
    }
    // With both gone, the next GUI object gets an editor of its own.
    const auto again = instance->openEditor(nullptr);
    AAX_ViewSize size{};
    // The next GUI object gets its own editor and answers a size.
    EXPECT_TRUE(again->querySize(size));
}

TEST(AaxBundle, ProcessingBeforeInitializeIsSilentAndASecondInitializeIsRefused)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    for (const int numChannels : {1, 2})
    {
        SCOPED_TRACE(std::to_string(numChannels) + " channels");
        // A host that sets up the processing context and processes before
        // it initialises the effect.
        std::string error;
        // The final false creates the instance without calling Initialize, so it processes before
        // it is initialised.
        const auto early = AaxInstance::create(*module, 48000.0, numChannels, error, false);
        ASSERT_NE(early, nullptr) << error;
        const auto input = sweep(48000.0, 0.1, numChannels);
        auto processed = input;
        std::vector<float*> channels;
        for (int channel = 0; channel < numChannels; ++channel)
            channels.push_back(processed.getWritePointer(channel));
        early->process(channels.data(), 256, {{0, 3, {0xB0, 7, 64}}});
        for (int channel = 0; channel < numChannels; ++channel)
            EXPECT_EQ(processed.findMinMax(channel, 0, 256), juce::Range<float>()) << "silence";

        // Initialised late, it processes as an instance initialised in order,
        // and keeps doing so after a second Initialize, which it refuses.
        ASSERT_EQ(early->initializeEffect(), AAX_SUCCESS);
        const auto inOrder = makeInstance(*module, 48000.0, numChannels);
        ASSERT_NE(inOrder, nullptr);
        for (const bool again : {false, true})
        {
            if (again)
            {
                // The second Initialize is refused and leaves all 43 parameters in place.
                EXPECT_EQ(early->initializeEffect(), AAX_ERROR_UNIMPLEMENTED);
                EXPECT_EQ(early->describeParameters().size(), 43u);
            }
            auto viaEarly = input;
            auto viaInOrder = input;
            render(*early, viaEarly, 256);
            render(*inOrder, viaInOrder, 256);
            EXPECT_TRUE(compare(viaEarly, viaInOrder).identical());
            EXPECT_FALSE(compare(input, viaEarly).identical());
        }
        // Uninitialize returns within the bound, so no block is left counted as still running.
        EXPECT_EQ(uninitializeWithinBound(*early), AAX_SUCCESS);
    }
    EXPECT_EQ(module->liveObjects(), 0);
}

TEST(AaxBundle, AfterUninitializeProcessingIsSilentAndHostCallsAnswerAnErrorUntilInitialize)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const auto saved = instance->saveChunks();
    ASSERT_EQ(saved.size(), 2u);
    const auto input = sweep(48000.0, 0.1, 2);
    const auto processed = [&]
    {
        auto audio = input;
        std::vector<float*> channels{audio.getWritePointer(0), audio.getWritePointer(1)};
        // 256-sample blocks with a shorter one at the end: 0.1 s at 48000 Hz is 4800 samples, or
        // 18 full blocks and one of 192.
        for (int start = 0; start < audio.getNumSamples(); start += 256)
        {
            std::vector<float*> block{channels[0] + start, channels[1] + start};
            instance->process(block.data(), std::min(256, audio.getNumSamples() - start));
        }
        return audio;
    };
    const auto live = processed();
    ASSERT_FALSE(compare(input, live).identical());

    ASSERT_EQ(instance->uninitializeEffect(), AAX_SUCCESS);
    const auto down = processed();
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(down.findMinMax(channel, 0, down.getNumSamples()), juce::Range<float>()) << "silence";

    // Nothing the torn-down instance had is read or handed out, and the host
    // is asked nothing.
    instance->host().takeLog();
    AAX_IACFEffectParameters_V4& effect = instance->effect();
    for (const Chunk& chunk : saved)
    {
        SCOPED_TRACE(chunk.type);
        // Seeded with 7 so that the refusal is seen to leave the output alone.
        uint32_t size = 7;
        EXPECT_EQ(effect.GetChunkSize(chunk.type, &size), AAX_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(size, 7u);
        auto copy = chunk;
        auto* record = reinterpret_cast<AAX_ChunkRecord*>(copy.record.data());
        EXPECT_EQ(effect.GetChunk(chunk.type, record), AAX_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(effect.SetChunk(chunk.type, chunk.header()), AAX_ERROR_NOT_INITIALIZED);
    }
    bool equal = true;
    EXPECT_EQ(effect.CompareActiveChunk(saved[0].header(), &equal), AAX_ERROR_NOT_INITIALIZED);
    // The comparison is refused and does not report equal.
    EXPECT_FALSE(equal);
    double value = -1.0;
    EXPECT_EQ(effect.GetParameterNormalizedValue("m1drive", &value), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(effect.SetParameterNormalizedValue("m1drive", 0.5), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(effect.SetParameterNormalizedRelative("m1drive", 0.1), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(effect.UpdateParameterNormalizedValue("m1drive", 0.5, 0), AAX_ERROR_NOT_INITIALIZED);
    // Touch answers an unknown id instead of the not-initialised error the other calls give.
    EXPECT_EQ(effect.TouchParameter("m1drive"), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.GenerateCoefficients(), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(value, -1.0);
    // None of the refused calls reached the host.
    EXPECT_EQ(instance->host().takeLog(), std::vector<std::string>{});

    // Initialised again, it is the instance it was.
    ASSERT_EQ(instance->initializeEffect(), AAX_SUCCESS);
    EXPECT_EQ(instance->describeParameters().size(), 43u);
    // The new life matches the controls chunk saved before the teardown.
    EXPECT_TRUE(instance->compareChunk(saved[0]));
    // Answers whatever requests the new life made, before its sound is compared.
    instance->confirmRequests();
    // The new life's output equals the first life's sample for sample.
    EXPECT_TRUE(compare(live, processed()).identical());
    EXPECT_EQ(uninitializeWithinBound(*instance), AAX_SUCCESS);
}

// The host takes the instance down and brings it up again from inside a value
// set or a restore of either chunk (from the automation delegate's value
// request): both are refused, the call under way finishes with what it had, and
// the instance stays as it was: the host sees no parameter go or come, and the
// values asked for arrive once it confirms them.
TEST(AaxBundle, InitializeAndUninitializeFromInsideAHostCallAreRefused)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->setParameter("tone", 0.75));
    const auto saved = instance->saveChunks();
    ASSERT_EQ(saved.size(), 2u);
    const auto input = sweep(48000.0, 0.05, 2);

    AAX_IACFEffectParameters_V4& effect = instance->effect();
    const std::vector<std::pair<std::string, std::function<AAX_ResultCode()>>> calls{
        {"value set", [&] { return effect.SetParameterNormalizedValue("tone", 0.75); }},
        {"controls restore", [&] { return effect.SetChunk(saved[0].type, saved[0].header()); }},
        {"state restore", [&] { return effect.SetChunk(saved[1].type, saved[1].header()); }},
    };
    aaxtest::FakeAutomationDelegate& delegate = instance->host().automationDelegate();
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(instance->setParameter("tone", 0.25));
        instance->host().takeLog();
        std::vector<AAX_ResultCode> nested;
        // Runs for each value request made inside the call under test, trying a teardown and then
        // a new start in the middle of it.
        delegate.onSetValueRequest = [&](const std::string&, double)
        {
            nested.push_back(effect.Uninitialize());
            nested.push_back(effect.Initialize(instance->host().unknown()));
        };
        EXPECT_EQ(call(), AAX_SUCCESS);
        delegate.onSetValueRequest = nullptr;

        ASSERT_FALSE(nested.empty());
        // Every nested teardown and start was refused with AAX_ERROR_UNIMPLEMENTED.
        EXPECT_EQ(nested, std::vector<AAX_ResultCode>(nested.size(), AAX_ERROR_UNIMPLEMENTED));
        EXPECT_TRUE(callsStartingWith(instance->host(), "AutomationDelegate#1.1(").empty()) << "no register";
        EXPECT_TRUE(callsStartingWith(instance->host(), "AutomationDelegate#1.2(").empty())
            << "no unregister";
        // Each request made one Uninitialize and one Initialize attempt, so the releases,
        // operation 6, number half of nested: one per request.
        EXPECT_EQ(callsStartingWith(instance->host(), "AutomationDelegate#1.6(").size(), nested.size() / 2)
            << "each request released";
        instance->confirmRequests();
        EXPECT_EQ(instance->getValue("tone"), 0.75);
        EXPECT_EQ(instance->describeParameters().size(), 43u);
        EXPECT_TRUE(instance->compareChunk(saved[0]));
        auto processed = input;
        render(*instance, processed, 256);
        // Nonzero output shows the processor is still prepared after the refused teardowns.
        EXPECT_GT(processed.getMagnitude(0, processed.getNumSamples()), 0.0f) << "still prepared";
        EXPECT_FALSE(compare(input, processed).identical());
    }
}

// Uninitialize and Initialize again, a later life of the same object: every
// value the host set is still the instance's, in the host's reads, in the
// controls chunk it saves and compares, and for a host that restores such a
// session with the state chunk first and the controls chunk last.
TEST(AaxBundle, ALaterLifeKeepsEveryValue)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    for (const ParameterInfo& p : instance->describeParameters())
    {
        if (p.id == "MasterBypassID")
            continue;
        ASSERT_TRUE(
            instance->setParameter(p.id, p.defaultValue < 0.5 ? (p.type == 0 ? 1.0 : 0.8125) : 0.125));
        // Where the processor keeps the value on a grid of its own (a mix of
        // 0.8125 becomes 0.813), the host takes the value it reads back.
        ASSERT_TRUE(instance->setParameter(p.id, instance->getValue(p.id)));
    }
    const auto wanted = instance->describeParameters();
    const auto before = instance->saveChunks();
    ASSERT_EQ(before.size(), 2u);

    ASSERT_EQ(instance->uninitializeEffect(), AAX_SUCCESS);
    ASSERT_EQ(instance->initializeEffect(), AAX_SUCCESS);
    // Answers any requests the new life made, before the values are read.
    instance->confirmRequests();

    // The parameters whose value differs from the one wanted, as a list.
    const auto wrongIn = [&](const std::function<std::optional<double>(const std::string&)>& valueOf)
    {
        std::string wrong;
        for (const ParameterInfo& p : wanted)
            if (p.id != "MasterBypassID" && valueOf(p.id) != p.value)
                wrong += " " + p.id;
        return wrong;
    };
    EXPECT_EQ(wrongIn([&](const std::string& id) { return instance->getValue(id); }), "");

    const auto after = instance->saveChunks();
    ASSERT_EQ(after.size(), 2u);
    AAX_CChunkDataParser controls;
    controls.LoadChunk(after[0].header());
    EXPECT_EQ(wrongIn(
                  [&](const std::string& id) -> std::optional<double>
                  {
                      double held = 0.0;
                      return controls.FindDouble(id.c_str(), &held) ? std::optional(held) : std::nullopt;
                  }),
              "")
        << "in the controls chunk";
    // The controls chunk saved in the later life is byte-for-byte the one saved before.
    EXPECT_EQ(after[0].record, before[0].record);
    EXPECT_TRUE(instance->compareChunk(before[0]));

    const auto restored = makeInstance(*module);
    ASSERT_NE(restored, nullptr);
    // State chunk first and controls chunk last, the order the comment above the test gives for
    // such a session.
    ASSERT_EQ(restored->restoreChunks({after[1], after[0]}), AAX_SUCCESS);
    EXPECT_EQ(wrongIn([&](const std::string& id) { return restored->getValue(id); }), "")
        << "restored state first, controls last";
}

// A later life starts with the bypass off, in the host's copy and in the packet
// the audio reads, whatever the earlier life left: it processes as a new
// instance does.
TEST(AaxBundle, ALaterLifeStartsWithTheBypassOffAndProcesses)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const auto fresh = makeInstance(*module);
    ASSERT_NE(fresh, nullptr);
    // Without latency, which a bypass would not keep.
    for (AaxInstance* each : {instance.get(), fresh.get()})
    {
        ASSERT_TRUE(each->setParameterText(each->findParameter("Oversample"), "Off"));
        // Waits on the message thread's latency report for each instance before any sample
        // comparison.
        ASSERT_TRUE(eventually([&] { return each->latency() == 0; }));
    }
    const auto input = sweep(48000.0, 0.1, 2);
    ASSERT_TRUE(instance->setParameter("MasterBypassID", 1.0));
    auto bypassed = input;
    render(*instance, bypassed, 256);
    ASSERT_TRUE(compare(input, bypassed).identical());

    ASSERT_EQ(instance->uninitializeEffect(), AAX_SUCCESS);
    ASSERT_EQ(instance->initializeEffect(), AAX_SUCCESS);
    // The host collects the packets between blocks.
    instance->confirmRequests();
    EXPECT_EQ(instance->getValue("MasterBypassID"), 0.0);
    // The bypass packet is back to all zero bytes, off, in the later life.
    EXPECT_EQ(instance->host().controller().packet(3), (std::vector<uint8_t>{0, 0, 0, 0}));

    auto viaLaterLife = input;
    auto viaFresh = input;
    render(*instance, viaLaterLife, 256);
    render(*fresh, viaFresh, 256);
    EXPECT_FALSE(compare(input, viaLaterLife).identical()) << "processed, not bypassed";
    // The later life processes exactly as a fresh instance with the same setting does.
    EXPECT_TRUE(compare(viaFresh, viaLaterLife).identical());
}

// A host that builds an instance's processing context anew for a layout the
// processor refuses (it takes the same channels out as in, mono or stereo)
// gets silence from then on, not the old layout's processing; a good layout
// again processes as before.
TEST(AaxBundle, ALayoutRefusedAfterAGoodOneGivesSilenceUntilAGoodOneAgain)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    const auto input = sweep(48000.0, 0.1, 2);
    const auto processed = [&]
    {
        auto audio = input;
        render(*instance, audio, 256);
        return audio;
    };
    const auto live = processed();
    ASSERT_FALSE(compare(input, live).identical());
    ASSERT_GT(grelvane::host::peakOf(live), 0.1f);

    aaxtest::FakeController& controller = instance->host().controller();
    struct Case
    {
        const char* what;
        int32_t input, output;
    };
    // Each of these breaks the rule of the same channels out as in, mono or stereo.
    const Case refused[] = {
        {"mono in, stereo out", AAX_ChannelLayoutMono, AAX_ChannelLayoutStereo},
        {"stereo in, mono out", AAX_ChannelLayoutStereo, AAX_ChannelLayoutMono},
        {"no input, stereo out", AAX_ChannelLayoutNone, AAX_ChannelLayoutStereo},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        controller.inputLayout = c.input;
        controller.outputLayout = c.output;
        // Rebuilds the processing context under the controller's new layouts; from then on the
        // output must be silence.
        instance->resetPrivateData();
        const auto silent = processed();
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(silent.findMinMax(channel, 0, silent.getNumSamples()), juce::Range<float>())
                << "silence, not a peak of " << grelvane::host::peakOf(silent);

        // A stereo layout in and out, then a rebuild, must give the original processed output
        // again.
        controller.inputLayout = controller.outputLayout = AAX_ChannelLayoutStereo;
        instance->resetPrivateData();
        EXPECT_TRUE(compare(live, processed()).identical()) << "a good layout processes again";
    }
}
