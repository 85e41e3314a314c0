/*
 * Tests the preset manager against a real processor: applying factory presets by index, stepping
 * through the table with a "Default" place between its ends, taking over a stored index, saving
 * the parameter tree as a .grv file, and loading files that are valid, damaged or unreadable. Each
 * test gets a fresh processor, a manager built on it, and a temporary folder that SetUp makes and
 * TearDown deletes. The manager's own folder lies under a Documents folder that TemporaryHome
 * redirects; it is installed at namespace scope, before any manager exists. Snapshot gathers
 * everything a load or save may change, so a refused operation can be shown to leave all of it as
 * it was. Files are written and read as raw bytes, so their exact contents are under the test's
 * control.
 */
#include "presets/PresetManager.h"

#include "processor/ParameterIDs.h"
#include "processor/PluginState.h"
#include "support/TemporaryHome.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{
using namespace grelvane::test;

// Resolved on each call, so it follows whichever home TemporaryHome has in place at that moment.
juce::File documentsFolder()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

// The manager makes its folder under the user's Documents.
const auto* const temporaryHome = TemporaryHome::install();

// Built once through buildFactoryPresets and kept in a function-local static, so every test
// compares against one list; C++ makes the first initialisation of such a static thread-safe.
const std::vector<grelvane::FactoryPreset>& factoryTable()
{
    static const auto table = []
    {
        std::vector<grelvane::FactoryPreset> list;
        grelvane::buildFactoryPresets(list);
        return list;
    }();
    return table;
}

// Any negative index gives "Default", matching the manager's name for no preset. There is no
// bounds check, so callers pass only -1 or 0..249.
juce::String nameOf(int index)
{
    return index < 0 ? juce::String("Default") : factoryTable()[static_cast<std::size_t>(index)].name;
}

// getDefaultValue is normalised 0..1; convertFrom0to1 turns it into the plain units that
// plainValue reports, e.g. a lowCut default of 20 Hz rather than 0.
float defaultPlainValue(const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1(parameter.getDefaultValue());
}

// Frequencies go through the logarithmic mapping: equal to the last bit or so.
void expectPlainNear(float actual, float expected, const std::string& what)
{
    // The tolerance is the larger of 1e-4 and 2e-6 times the expected value: 20000 Hz allows 0.04,
    // while 0 allows 1e-4.
    EXPECT_NEAR(actual, expected, std::max(1e-4f, std::abs(expected) * 2e-6f)) << what;
}

// What the host sees of parameter changes.
class HostRecorder final : public juce::AudioProcessorListener
{
public:
    // The set counts the distinct parameters that were touched; the vector keeps every
    // notification in arrival order, repeats included.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changed.insert(index);
        order.push_back(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end share one counter, because the test only needs to know whether any gesture
    // occurred.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestures; }

    std::set<int> changed;
    std::vector<int> order;
    int gestures = 0;
};

// Builds a file the way the manager writes one: a declaration, a blank line and CRLF line breaks.
// Children must bring their own indentation and CRLFs. root lets a test write a root other than
// PARAMETERS.
std::string paramsFile(const std::string& children, const std::string& root = "PARAMETERS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + root + ">\r\n" + children + "</" + root +
           ">\r\n";
}

// Written in place: the framework's own replacing goes through a temporary
// file, which some of the names used here leave no room for.
void writeBytes(const juce::File& file, const std::string& bytes)
{
    // JUCE's FileOutputStream appends to a file that already exists, so the old file is removed
    // first. deleteFile also returns true when there was no file to delete.
    ASSERT_TRUE(file.deleteFile());
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    out.write(bytes.data(), bytes.size());
    out.flush();
    ASSERT_TRUE(out.getStatus().wasOk()) << file.getFullPathName();
}

// Returns the raw bytes, CRLFs included, so a comparison checks the exact file. A file that cannot
// be read yields a marker text that shows up in the failure message.
std::string readBytes(const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData(block))
        return "<unreadable>";
    return {static_cast<const char*>(block.getData()), block.getSize()};
}

// One MAP child holding the cc, channel and parameter identifier, inside a MIDI_MAPPINGS element
// like the one the state tree carries.
juce::ValueTree midiMappings(int cc, int channel, const juce::String& paramID)
{
    juce::ValueTree mappings("MIDI_MAPPINGS");
    juce::ValueTree map("MAP");
    map.setProperty("cc", cc, nullptr);
    map.setProperty("ch", channel, nullptr);
    map.setProperty("param", paramID, nullptr);
    mappings.appendChild(map, nullptr);
    return mappings;
}

// The old child is removed first, so the tree never holds two MIDI_MAPPINGS. Only the tree
// changes; the active mappings in midiLearn follow only when readFromState runs.
void setMidiMappings(KSGrelvaneAudioProcessor& p, const juce::ValueTree& mappings)
{
    auto& state = p.parameters.state;
    state.removeChild(state.getChildWithName("MIDI_MAPPINGS"), nullptr);
    state.appendChild(mappings, nullptr);
}

class PresetManagerTest : public testing::Test
{
protected:
    // An ASSERT that fails here stops the test before its body can use a missing folder.
    void SetUp() override
    {
        folder = makeTemporaryFolder("grelvane-preset-files-");
        ASSERT_TRUE(folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Everything a load or save may change.
    struct Snapshot
    {
        std::vector<float> values;
        juce::String tree;
        juce::String name;
        int index;
        juce::File presetFolder;
    };

    // The tree is compared as XML text, so a change anywhere in it, MIDI mappings included, shows
    // up.
    Snapshot snapshot()
    {
        return {allPlainValues(processor), processor.parameters.copyState().toXmlString(),
                manager.getCurrentName(), manager.getCurrentIndex(), manager.getPresetFolder()};
    }

    static void expectUnchanged(const Snapshot& before, const Snapshot& after, const std::string& what)
    {
        EXPECT_EQ(after.values, before.values) << what;
        EXPECT_EQ(after.tree, before.tree) << what;
        EXPECT_EQ(after.name, before.name) << what;
        EXPECT_EQ(after.index, before.index) << what;
        EXPECT_EQ(after.presetFolder, before.presetFolder) << what;
    }

    // Recursive, files and folders alike, as paths relative to the test folder. The case-sensitive
    // sort keeps the result independent of the order in which the directory is listed.
    juce::StringArray folderContents() const
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
            names.add(entry.getFile().getRelativePathFrom(folder));
        names.sort(false);
        return names;
    }

    // Declared before manager, so the processor exists when the manager is constructed with a
    // reference to it.
    KSGrelvaneAudioProcessor processor;
    PresetManager manager{processor};
    juce::File folder;
};

// The manager starts at index -1 named "Default", has already made its folder, and lists 250 names
// in table order.
TEST_F(PresetManagerTest, StartsAtDefaultWithTheFactoryNamesAndTheFolderUnderDocuments)
{
    EXPECT_EQ(manager.getCurrentName(), "Default");
    EXPECT_EQ(manager.getCurrentIndex(), -1);
    EXPECT_EQ(manager.getPresetFolder(), documentsFolder().getChildFile("KS Grelvane Presets"));
    EXPECT_TRUE(manager.getPresetFolder().isDirectory());

    const auto names = manager.getPresetNames();
    ASSERT_EQ(names.size(), 250);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], nameOf(i)) << i;
    EXPECT_EQ(names[0], "001 - Warm Tube Subtle");
    EXPECT_EQ(names[249], "250 - Multiband 8");
}

// A manager made under a fresh home creates both Documents and its folder inside it.
TEST_F(PresetManagerTest, MakesTheFolderWithItsParentsAndWorksOnWithoutIt)
{
    {
        const auto home = folder.getChildFile("fresh home");
        ASSERT_TRUE(home.createDirectory());
        const TemporaryHome::Scoped scopedHome(*temporaryHome, home);
        const PresetManager fresh(processor);
        EXPECT_EQ(fresh.getPresetFolder(),
                  home.getChildFile("Documents").getChildFile("KS Grelvane Presets"));
        EXPECT_TRUE(fresh.getPresetFolder().isDirectory());
    }

    // Documents is a file here, so no folder can be made under it.
    const auto home = folder.getChildFile("blocked home");
    ASSERT_TRUE(home.createDirectory());
    writeBytes(home.getChildFile("Documents"), "not a folder");
    const TemporaryHome::Scoped scopedHome(*temporaryHome, home);
    PresetManager blocked(processor);
    EXPECT_EQ(blocked.getPresetFolder(), home.getChildFile("Documents").getChildFile("KS Grelvane Presets"));
    EXPECT_FALSE(blocked.getPresetFolder().exists());

    // Without its folder the manager still steps, to index 0. A save elsewhere gets the .grv
    // extension, and the preset folder moves to the saved file's folder.
    blocked.loadNext();
    EXPECT_EQ(blocked.getCurrentIndex(), 0);
    blocked.saveToFile(folder.getChildFile("Elsewhere"));
    EXPECT_TRUE(folder.getChildFile("Elsewhere.grv").existsAsFile());
    EXPECT_EQ(blocked.getPresetFolder(), folder);
}

TEST_F(PresetManagerTest, EachPresetSetsItsValuesAndEveryOtherParameterToItsDefault)
{
    // Prepared so that changes reach the engine; every parameter is changed first so that values a
    // preset leaves at default are seen to move back.
    processor.prepareToPlay(48000.0, 256);
    changeEveryParameter(processor);
    HostRecorder host;
    processor.addListener(&host);

    // In table order, so that every preset follows one that set other values.
    for (int index = 0; index < 250; ++index)
    {
        const auto& preset = factoryTable()[static_cast<std::size_t>(index)];
        host.changed.clear();
        host.order.clear();
        manager.loadFactoryPreset(index);

        EXPECT_EQ(manager.getCurrentName(), preset.name);
        EXPECT_EQ(manager.getCurrentIndex(), index);

        // The manager also sets the preset index parameter to the index it applied, so that is
        // expected alongside the preset's own values.
        std::map<juce::String, float> listed;
        for (const auto& value : preset.values)
            listed[value.paramID] = value.value;
        listed[grelvane::currentPresetIndexID] = static_cast<float>(index);

        for (auto* parameter : processor.getParameters())
        {
            const auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
            const auto found = listed.find(ranged.paramID);
            const float expected = found != listed.end() ? found->second : defaultPlainValue(ranged);
            expectPlainNear(plainValue(processor, ranged.paramID), expected,
                            preset.name.toStdString() + " " + ranged.paramID.toStdString());
        }

        // Every parameter was set with host notification, none inside a gesture,
        // and the processor passed the values on.
        EXPECT_EQ(host.changed.size(), 42u) << preset.name;

        // The host hears every parameter go to its default in list order, then
        // the preset's values in the preset's order, then the preset index.
        std::vector<int> expectedOrder;
        // One load thus sends more than 42 notifications, one per default reset and one per listed
        // value, yet only 42 distinct parameters.
        for (auto* parameter : processor.getParameters())
            expectedOrder.push_back(parameter->getParameterIndex());
        for (const auto& value : preset.values)
            expectedOrder.push_back(param(processor, value.paramID).getParameterIndex());
        expectedOrder.push_back(param(processor, grelvane::currentPresetIndexID).getParameterIndex());
        EXPECT_EQ(host.order, expectedOrder) << preset.name;
        // The engine receives each drive converted from dB to gain, while the tone goes across
        // unchanged.
        for (int m = 0; m < 6; ++m)
            EXPECT_FLOAT_EQ(processor.engine.getModuleDrive(m),
                            juce::Decibels::decibelsToGain(plainValue(processor, grelvane::moduleDriveID(m))))
                << preset.name << " module " << m;
        EXPECT_FLOAT_EQ(processor.engine.getTone(), plainValue(processor, grelvane::toneID)) << preset.name;
    }

    EXPECT_EQ(host.gestures, 0);
    processor.removeListener(&host);
}

// After preset 7, m1drive is set off the preset's value, so a stray reload of preset 7 would also
// be caught.
TEST_F(PresetManagerTest, IndicesOutsideTheTableChangeNothing)
{
    manager.loadFactoryPreset(7);
    setPlain(processor, "m1drive", 3.3f);
    const auto before = snapshot();

    // Both integer extremes are included, so an index cast or offset that overflows would be
    // noticed.
    for (const int index : {-1, 250, 251, INT_MIN, INT_MAX})
    {
        manager.loadFactoryPreset(index);
        expectUnchanged(before, snapshot(), "index " + std::to_string(index));
    }
}

TEST_F(PresetManagerTest, StepsWithDefaultBeforeTheFirstAndAfterTheLastPreset)
{
    enum Step
    {
        previous,
        next
    };
    struct Case
    {
        // Each case builds its own processor and manager so that no earlier case leaves a current
        // index behind.
        const char* what;
        int start; // a factory preset applied first; -1 for none
        const char* startName;
        Step step;
        int expected;
    };
    // In these cases next from Default goes to the first preset, previous from Default stays at
    // Default, and stepping past either end of the table lands on Default. A user file's name
    // counts as Default for stepping.
    const Case cases[] = {
        {"next from a new manager", -1, nullptr, next, 0},
        {"previous from a new manager", -1, nullptr, previous, -1},
        {"next from the first", 0, nullptr, next, 1},
        {"previous from the first", 0, nullptr, previous, -1},
        {"previous from the second", 1, nullptr, previous, 0},
        {"next in the middle", 124, nullptr, next, 125},
        {"next to the last", 248, nullptr, next, 249},
        {"next from the last", 249, nullptr, next, -1},
        {"previous from the last", 249, nullptr, previous, 248},
        {"next from a user file", -1, "Crunch", next, 0},
        {"previous from a user file", -1, "Crunch", previous, -1},
    };

    for (const auto& c : cases)
    {
        KSGrelvaneAudioProcessor p;
        PresetManager m(p);
        if (c.start >= 0)
            m.loadFactoryPreset(c.start);
        if (c.startName != nullptr)
            m.setCurrentName(c.startName);
        // A value and a mapping that no preset sets, so a move to Default can be shown to leave
        // values and tree untouched.
        setPlain(p, "focus", 42.0f);
        setMidiMappings(p, midiMappings(7, 1, "m1drive"));
        const auto values = allPlainValues(p);
        const auto tree = p.parameters.copyState().toXmlString();

        // A conditional expression used as a statement; both calls return void.
        c.step == next ? m.loadNext() : m.loadPrevious();

        EXPECT_EQ(m.getCurrentIndex(), c.expected) << c.what;
        EXPECT_EQ(m.getCurrentName(), nameOf(c.expected)) << c.what;
        if (c.expected >= 0)
        {
            EXPECT_EQ(plainValue(p, grelvane::currentPresetIndexID), static_cast<float>(c.expected))
                << c.what;
        }
        else
        {
            // "Default" names the place between the ends of the table; the
            // parameters and the tree stay as they were.
            EXPECT_EQ(allPlainValues(p), values) << c.what;
            EXPECT_EQ(p.parameters.copyState().toXmlString(), tree) << c.what;
        }
    }
}

// 250 steps reach the last preset, the 251st goes to Default, and the 252nd wraps around to the
// first.
TEST_F(PresetManagerTest, SteppingForwardRunsThroughTheTableThenDefaultThenStartsAgain)
{
    for (int index = 0; index < 250; ++index)
    {
        manager.loadNext();
        ASSERT_EQ(manager.getCurrentIndex(), index);
    }
    manager.loadNext();
    EXPECT_EQ(manager.getCurrentIndex(), -1);
    EXPECT_EQ(manager.getCurrentName(), "Default");
    manager.loadNext();
    EXPECT_EQ(manager.getCurrentIndex(), 0);
    EXPECT_EQ(manager.getCurrentName(), "001 - Warm Tube Subtle");
}

TEST_F(PresetManagerTest, TakesOverTheStoredIndexWithoutChangingParameters)
{
    struct Case
    {
        const char* what;
        const char* nameBefore;
        int stored;
        int expectedIndex;
        const char* expectedName; // null: the factory preset's name
    };
    // Indices outside 0..249 fall back to Default even when the parameter's own range would hold
    // them, e.g. 300. At -1 the current name stays, and an empty name becomes "Custom".
    const Case cases[] = {
        {"first preset", "Default", 0, 0, nullptr},
        {"last preset", "Default", 249, 249, nullptr},
        {"just beyond the table", "Crunch", 250, -1, "Default"},
        {"in the parameter's range, beyond the table", "Crunch", 300, -1, "Default"},
        {"negative", "Crunch", -2, -1, "Default"},
        {"no preset, with a name", "Crunch", -1, -1, "Crunch"},
        {"no preset, without a name", "", -1, -1, "Custom"},
    };

    // values is the reference for every case, so the comparison relies on changeEveryParameter
    // giving the same values each time it is called with the same argument.
    changeEveryParameter(processor);
    const auto values = allPlainValues(processor);

    for (const auto& c : cases)
    {
        manager.loadFactoryPreset(3);
        manager.setCurrentName(c.nameBefore);
        // Changed after preset 3 is applied, so any parameter write by setIndexFromState would
        // show.
        changeEveryParameter(processor);

        manager.setIndexFromState(c.stored);

        EXPECT_EQ(manager.getCurrentIndex(), c.expectedIndex) << c.what;
        EXPECT_EQ(manager.getCurrentName(),
                  c.expectedName != nullptr ? juce::String(c.expectedName) : nameOf(c.expectedIndex))
            << c.what;
        EXPECT_EQ(allPlainValues(processor), values) << c.what;
    }
}

TEST_F(PresetManagerTest, WritesTheTreeAsIndentedXmlWithCrLfLineBreaks)
{
    setPlain(processor, "m2drive", 12.5f);
    setPlain(processor, "m3var", 4.0f);
    setPlain(processor, "tone", -50.0f);
    setMidiMappings(processor, midiMappings(7, 1, "m1drive"));

    manager.saveToFile(folder.getChildFile("My Sound"));

    // The parameter tree keeps its elements in the order of the identifiers.
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS>\r\n";
    const auto line = [&expected](const std::string& id, const std::string& value)
    { expected += "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\r\n"; };
    // The identifiers in sorted order; the defaults are written with one decimal, e.g. the index
    // as 0.0 and oversample as 1.0.
    line("currentPresetIndex", "0.0");
    line("focus", "0.0");
    line("highCut", "20000.0");
    line("lowCut", "20.0");
    for (int n = 1; n <= 6; ++n)
    {
        // Module identifiers run from m1 to m6; only m2drive and m3var differ from their defaults.
        const auto m = std::string("m").append(std::to_string(n));
        line(m + "drive", n == 2 ? "12.5" : "0.0");
        line(m + "hi", "20000.0");
        line(m + "lo", "20.0");
        line(m + "mix", "0.0");
        line(m + "out", "0.0");
        line(m + "var", n == 3 ? "4.0" : "0.0");
    }
    line("oversample", "1.0");
    line("tone", "-50.0");
    // The mappings child follows the parameters, with four spaces of indentation for its MAP
    // element.
    expected += "  <MIDI_MAPPINGS>\r\n"
                "    <MAP cc=\"7\" ch=\"1\" param=\"m1drive\"/>\r\n"
                "  </MIDI_MAPPINGS>\r\n"
                "</PARAMETERS>\r\n";

    EXPECT_EQ(readBytes(folder.getChildFile("My Sound.grv")), expected);
    EXPECT_EQ(folderContents(), juce::StringArray("My Sound.grv"));
}

TEST_F(PresetManagerTest, SavingNamesTheFileGrvAndMakesItTheCurrentPreset)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* name;
    };
    // Any other extension is replaced by .grv, while .grv in any letter case stays as written. The
    // name is the file name without its extension, and a subfolder becomes the preset folder.
    const Case cases[] = {
        {"My Sound", "My Sound.grv", "My Sound"}, {"Lead.txt", "Lead.grv", "Lead"},
        {"Bass.GRV", "Bass.GRV", "Bass"},         {"Take.2.txt", "Take.2.grv", "Take.2"},
        {"sub/Pad.grv", "sub/Pad.grv", "Pad"},
    };
    ASSERT_TRUE(folder.getChildFile("sub").createDirectory());

    for (const auto& c : cases)
    {
        manager.loadFactoryPreset(4);
        setPlain(processor, "m4out", -7.5f);

        manager.saveToFile(folder.getChildFile(c.chosen));

        const auto written = folder.getChildFile(c.written);
        const auto xml = juce::parseXML(written);
        ASSERT_NE(xml, nullptr) << c.chosen;
        EXPECT_EQ(xml->getChildByAttribute("id", "m4out")->getDoubleAttribute("value"), -7.5) << c.chosen;
        EXPECT_EQ(manager.getCurrentName(), c.name) << c.chosen;
        EXPECT_EQ(manager.getCurrentIndex(), -1) << c.chosen;
        EXPECT_EQ(manager.getPresetFolder(), written.getParentDirectory()) << c.chosen;
        // Saving makes the index -1 but leaves the index parameter at 4, the value preset 4 set.
        EXPECT_EQ(plainValue(processor, grelvane::currentPresetIndexID), 4.0f) << c.chosen;
    }
    // The file that was chosen, Lead.txt, is never written; only Lead.grv exists.
    EXPECT_FALSE(folder.getChildFile("Lead.txt").exists());
}

TEST_F(PresetManagerTest, SavingReplacesOnlyTheChosenFile)
{
    const auto other = folder.getChildFile("My Sound.grv");
    writeBytes(other, "an earlier preset");
    setPlain(processor, "m1drive", 6.0f);

    // "My Sound.txt" becomes "My Sound.grv", which is another file than the
    // chosen one: it stays, and the preset goes beside it.
    manager.saveToFile(folder.getChildFile("My Sound.txt"));

    EXPECT_EQ(readBytes(other), "an earlier preset");
    // The new file gets "(2)" before its extension, and the current name takes that suffix too.
    const auto beside = folder.getChildFile("My Sound(2).grv");
    EXPECT_EQ(folderContents(), juce::StringArray({"My Sound(2).grv", "My Sound.grv"}));
    const auto xml = juce::parseXML(beside);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "m1drive")->getDoubleAttribute("value"), 6.0);
    EXPECT_EQ(manager.getCurrentName(), "My Sound(2)");

    // Chosen itself, the file is replaced.
    manager.saveToFile(other);
    const auto replaced = juce::parseXML(other);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->getChildByAttribute("id", "m1drive")->getDoubleAttribute("value"), 6.0);
    EXPECT_EQ(manager.getCurrentName(), "My Sound");
    EXPECT_EQ(folderContents(), juce::StringArray({"My Sound(2).grv", "My Sound.grv"}));
}

TEST_F(PresetManagerTest, AFailedSaveLeavesFilesAndTheManagerAsTheyWere)
{
    // The temporary file beside this name would be longer than a file name may be.
    const auto longName = folder.getChildFile(std::string(250, 'x') + ".grv");
    writeBytes(longName, "an earlier preset");
    const auto directory = folder.getChildFile("Folder.grv");
    ASSERT_TRUE(directory.createDirectory());

    // A default-constructed juce::File names no file at all.
    const std::pair<const char*, juce::File> cases[] = {
        {"a folder that does not exist", folder.getChildFile("missing").getChildFile("Preset.grv")},
        {"a name that is a folder", directory},
        {"a write that cannot complete", longName},
        {"no file", juce::File()},
    };

    manager.loadFactoryPreset(9);
    // Moves the preset folder to Documents, so a failed save that changed the folder would stand
    // out.
    manager.setFolderFromFile(documentsFolder().getChildFile("x"));
    const auto contents = folderContents();

    for (const auto& [what, file] : cases)
    {
        const auto before = snapshot();
        manager.saveToFile(file);
        expectUnchanged(before, snapshot(), what);
        EXPECT_EQ(folderContents(), contents) << what;
    }
    EXPECT_EQ(readBytes(longName), "an earlier preset");
    EXPECT_TRUE(directory.isDirectory());
}

TEST_F(PresetManagerTest, SaveChangeLoadRestoresEveryValueAndTheMappings)
{
    // A sample rate and block size other than elsewhere, and prepared, so that the engine is seen
    // to follow the load.
    processor.prepareToPlay(44100.0, 128);
    changeEveryParameter(processor);
    manager.loadFactoryPreset(17);
    changeEveryParameter(processor, 0.2f);
    setMidiMappings(processor, midiMappings(21, 3, "m5mix"));
    const auto savedValues = allPlainValues(processor);
    const auto file = folder.getChildFile("Crunch.grv");
    manager.saveToFile(file);

    changeEveryParameter(processor, 0.45f);
    setMidiMappings(processor, midiMappings(64, 16, "tone"));
    // Makes the active mappings match the tree, which shows that the later load changes only the
    // tree.
    processor.midiLearn.readFromState();
    const std::vector<MidiLearnManager::Mapping> active{{64, 16, "tone"}};
    ASSERT_EQ(processor.midiLearn.mappings, active);
    manager.loadFactoryPreset(2);
    // Moves the preset folder and the index away from what the load should set.
    manager.setFolderFromFile(documentsFolder().getChildFile("x"));

    manager.loadFromFile(file);

    const auto loaded = allPlainValues(processor);
    ASSERT_EQ(loaded.size(), savedValues.size());
    for (std::size_t i = 0; i + 1 < loaded.size(); ++i)
        expectPlainNear(loaded[i], savedValues[i], "parameter " + std::to_string(i));

    // A user file is no factory preset: the index parameter gets its lowest value.
    EXPECT_EQ(plainValue(processor, grelvane::currentPresetIndexID), 0.0f);
    // The tree holds the file's mappings; the active ones stay until the next
    // assignment or state restore.
    EXPECT_TRUE(processor.parameters.state.getChildWithName("MIDI_MAPPINGS")
                    .isEquivalentTo(midiMappings(21, 3, "m5mix")));
    EXPECT_EQ(processor.midiLearn.mappings, active);
    EXPECT_EQ(manager.getCurrentName(), "Crunch");
    EXPECT_EQ(manager.getCurrentIndex(), -1);
    EXPECT_EQ(manager.getPresetFolder(), folder);

    // The processor heard the changes.
    EXPECT_FLOAT_EQ(processor.engine.getModuleDrive(2),
                    juce::Decibels::decibelsToGain(plainValue(processor, "m3drive")));
    EXPECT_FLOAT_EQ(processor.engine.getTone(), plainValue(processor, "tone"));
}

TEST_F(PresetManagerTest, ReadsEveryFormOfAPresetFile)
{
    // A single child line with its own indentation and CRLF, as paramsFile requires.
    const std::string body = R"(  <PARAM id="m2out" value="-12.0"/>)"
                             "\r\n";
    std::string largest = paramsFile(body);
    // Spaces go in just before the final CRLF until the file is exactly maxStateTextBytes long: a
    // 120-byte file and a limit of N give N-120 spaces at offset 118.
    largest.insert(largest.size() - 2, static_cast<std::size_t>(grelvane::maxStateTextBytes) - largest.size(),
                   ' ');

    // Accepted: a lower-case root, an upper-case extension, a UTF-8 byte order mark, everything on
    // one line, and a file at exactly the size limit.
    const std::pair<std::string, std::string> cases[] = {
        {"Plain.grv", paramsFile(body)},
        {"Lower Case Root.grv", paramsFile(body, "parameters")},
        {"Upper Case Extension.GRV", paramsFile(body)},
        {"Byte Order Mark.grv", "\xef\xbb\xbf" + paramsFile(body)},
        {"One Line.grv",
         R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="m2out" value="-12.0"/></PARAMETERS>)"},
        {"Largest.grv", largest},
    };

    for (const auto& [name, content] : cases)
    {
        const auto file = folder.getChildFile(name);
        writeBytes(file, content);
        // Reset before each case so that every load must set -12 afresh.
        setPlain(processor, "m2out", 5.0f);

        manager.loadFromFile(file);

        EXPECT_EQ(plainValue(processor, "m2out"), -12.0f) << name;
        EXPECT_EQ(manager.getCurrentName(), file.getFileNameWithoutExtension()) << name;
    }
}

TEST_F(PresetManagerTest, TakesWhatTheFileListsMadeSafeAndKeepsTheRest)
{
    processor.prepareToPlay(48000.0, 64);
    changeEveryParameter(processor);
    const auto before = allPlainValues(processor);

    struct Case
    {
        const char* id;
        const char* value; // null: no value attribute
        float expected;
    };
    // An out-of-range value ends at the nearer end of the range: 1e9 for m2drive gives 24 and -5
    // for m3lo gives 20. A missing or "nan" value gives 0, and an exponent too large for a float
    // gives 24.
    const Case cases[] = {
        {"m2out", "-12.0", -12.0f},   {"m1drive", nullptr, 0.0f},
        {"m1mix", "nan", 0.0f},       {"m2drive", "1e9", 24.0f},
        {"m3lo", "-5", 20.0f},        {"m3var", "99", 5.0f},
        {"highCut", "inf", 20000.0f}, {"m5out", "3e0000000001", 24.0f},
    };
    std::string children;
    for (const auto& c : cases)
        children += std::string(R"(  <PARAM id=")") + c.id + "\"" +
                    (c.value != nullptr ? std::string(R"( value=")") + c.value + "\"" : std::string()) +
                    "/>\r\n";
    // An element other than PARAM naming m6mix; m6mix is expected at 0 afterwards, not at its
    // earlier value.
    children += R"(  <OTHER id="m6mix" value="-inf"/>)"
                "\r\n";
    const auto file = folder.getChildFile("Damaged.grv");
    writeBytes(file, paramsFile(children));

    manager.loadFromFile(file);

    // Parameters the file mentions, plus the index that every load sets; all others must keep
    // their values from before.
    std::set<juce::String> listed{"m6mix", grelvane::currentPresetIndexID};
    for (const auto& c : cases)
    {
        EXPECT_EQ(plainValue(processor, c.id), c.expected) << c.id;
        listed.insert(c.id);
    }
    EXPECT_EQ(plainValue(processor, "m6mix"), 0.0f);

    // i follows the position in before, which relies on allPlainValues listing the values in
    // getParameters order.
    int i = 0;
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
        const float value = plainValue(processor, ranged.paramID);
        const auto& range = ranged.getNormalisableRange();
        EXPECT_TRUE(std::isfinite(value) && value >= range.start && value <= range.end) << ranged.paramID;
        if (listed.count(ranged.paramID) == 0)
        {
            EXPECT_EQ(value, before[static_cast<std::size_t>(i)]) << ranged.paramID;
        }
        ++i;
    }

    // Unlisted parameters are back in the tree, so the next save holds all of them.
    const auto state = processor.parameters.copyState();
    for (auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&>(*parameter).paramID;
        EXPECT_TRUE(state.getChildWithProperty("id", id).isValid()) << id;
    }
}

TEST_F(PresetManagerTest, IgnoresWhatIsNoReadablePresetFile)
{
    const auto valid = paramsFile(R"(  <PARAM id="m1drive" value="20.0"/>)"
                                  "\r\n");
    std::string tooLarge = valid;
    // One byte over the limit, padded the same way as the largest accepted file in the test above.
    tooLarge.insert(tooLarge.size() - 2,
                    static_cast<std::size_t>(grelvane::maxStateTextBytes) + 1 - valid.size(), ' ');
    std::string deep;
    // maxStateDepth nested elements inside the root, so the file nests one level deeper than that.
    for (int i = 0; i < grelvane::maxStateDepth; ++i)
        deep = "<a>" + deep + "</a>";

    // Refused: another or no extension, non-XML text, an empty file, a wrong root, a truncated
    // file, a file over the size limit, entity declarations, nesting too deep, and malformed UTF-8
    // in the form of invalid bytes, an overlong encoding and an encoded surrogate. The last case
    // is UTF-16.
    const std::pair<const char*, std::string> cases[] = {
        {"Other Extension.xml", valid},
        {"No Extension", valid},
        {"Not Xml.grv", "m1drive = 20"},
        {"Empty.grv", ""},
        {"Other Root.grv", paramsFile(R"(<PARAM id="m1drive" value="20.0"/>)", "STATE")},
        {"Cut Short.grv", valid.substr(0, valid.size() / 2)},
        {"Too Large.grv", tooLarge},
        {"Entities.grv", "<!DOCTYPE PARAMETERS [<!ENTITY a \"20.0\">]><PARAMETERS><PARAM id=\"m1drive\" "
                         "value=\"&a;\"/></PARAMETERS>"},
        {"Nested Too Deeply.grv", paramsFile(deep)},
        {"Not Utf8.grv", paramsFile("<PARAM id=\"m1drive\" value=\"20.0\" name=\"\xff\"/>")},
        {"Overlong Digit.grv", paramsFile("<PARAM id=\"m1drive\" value=\"1\xc0\xb2\"/>")},
        {"Encoded Surrogate.grv", paramsFile("<PARAM id=\"m1drive\" value=\"20.0\" name=\"\xed\xa0\x80\"/>")},
        {"Utf16.grv", std::string("\xff\xfe<\0P\0A\0R\0A\0M\0E\0T\0E\0R\0S\0/\0>\0", 28)},
    };

    // A preset, a changed value and a mapping, so a refused load that touched any part of the
    // state would show in the snapshot.
    manager.loadFactoryPreset(5);
    setPlain(processor, "m1drive", 1.5f);
    setMidiMappings(processor, midiMappings(7, 1, "tone"));

    for (const auto& [name, content] : cases)
    {
        const auto file = folder.getChildFile(name);
        writeBytes(file, content);
        const auto before = snapshot();
        manager.loadFromFile(file);
        expectUnchanged(before, snapshot(), name);
    }

    const auto before = snapshot();
    // The checks for a missing file and a folder share one snapshot, because a refused load
    // changes nothing between them.
    manager.loadFromFile(folder.getChildFile("Missing.grv"));
    expectUnchanged(before, snapshot(), "a file that does not exist");
    ASSERT_TRUE(folder.getChildFile("Folder.grv").createDirectory());
    manager.loadFromFile(folder.getChildFile("Folder.grv"));
    expectUnchanged(before, snapshot(), "a folder");
}
} // namespace
