/*
 * Checks the taskbar's preset box, buttons, options menu and file dialogs against a real
 * processor. FakeFileDialogs replaces the system dialogs through the bar's factory: each launch
 * becomes a queued Request that the test completes by hand. The bar applies each result in a step
 * posted to the message loop, and that step releases the dialog, so tests run the loop until no
 * dialog is alive. Later tests use makeSystemFileDialog and drive the framework's own windows
 * found on the desktop. They check that closing the bar takes its dialogs, menus and questions
 * with it, and that steps posted earlier then do nothing.
 */
#include "editor/TaskbarComponent.h"

#include "presets/FactoryPresets.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginState.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace
{
using namespace grelvane::test;
using Mode = grelvane::FileDialogOptions::Mode;

// The preset manager makes its folder under the user's Documents.
const auto* const temporaryHome = TemporaryHome::install();

juce::String factoryName(int index)
{
    // The table is built once, on the first call, and kept for the whole run. index must be within
    // it; the tests use 0 to 249.
    static const auto table = []
    {
        std::vector<grelvane::FactoryPreset> list;
        grelvane::buildFactoryPresets(list);
        return list;
    }();
    return table[static_cast<std::size_t>(index)].name;
}

float defaultPlainValue(KSGrelvaneAudioProcessor& p, const juce::String& id)
{
    auto& parameter = param(p, id);
    // getDefaultValue is normalised to 0..1; converting it gives the plain value, which is what
    // plainValue returns.
    return parameter.convertFrom0to1(parameter.getDefaultValue());
}

// Every parameter's plain value but the preset index, which a file load sets
// itself.
std::vector<float> settings(KSGrelvaneAudioProcessor& p)
{
    auto values = allPlainValues(p);
    // This relies on the preset index being the last value in allPlainValues' order.
    values.pop_back();
    return values;
}

// Values read back from a file: frequencies go through text and their
// logarithmic mapping, equal to the last bit or so.
testing::AssertionResult sameValues(const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "sizes differ";
    // The tolerance is the larger of 1e-4 and a relative 2e-6: 0.04 for a value of 20000, but 1e-4
    // for 0.5.
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > std::max(1e-4f, std::abs(expected[i]) * 2e-6f))
            return testing::AssertionFailure()
                   << "parameter " << i << ": " << actual[i] << " != " << expected[i];
    return testing::AssertionSuccess();
}

void writeBytes(const juce::File& file, const std::string& bytes)
{
    // FileOutputStream appends to an existing file, so the file is deleted first to leave exactly
    // these bytes.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // An ASSERT in a void helper returns only from the helper; the caller continues.
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    out.write(bytes.data(), bytes.size());
}

// Stands in for the system's file dialogs: records what was asked and
// completes when the test says so. A dialog deleted while open is closed:
// it never completes.
class FakeFileDialogs
{
public:
    // One launched dialog that has not finished yet. dialog records which Dialog it came from, so
    // that Dialog's destructor can remove it.
    struct Request
    {
        grelvane::FileDialogOptions options;
        std::function<void(const juce::File&)> complete;
        const grelvane::FileDialog* dialog;
    };

    grelvane::FileDialogFactory factory()
    {
        // Each call makes a new Dialog that the bar owns through the shared_ptr; the fake keeps
        // only counts and requests.
        return [this](const grelvane::FileDialogOptions& options)
        { return std::make_shared<Dialog>(*this, options); };
    }

    // Completes the oldest open dialog with a file, or File() for a cancel.
    void complete(const juce::File& result)
    {
        ASSERT_FALSE(open.empty());
        // The request is taken out of the queue before its callback runs. The callback may then
        // destroy the dialog, whose destructor erases from open, or launch another, without
        // touching the element in use.
        auto request = std::move(open.front());
        open.pop_front();
        request.complete(result);
    }

    std::deque<Request> open;
    // alive counts Dialog objects that still exist; launched counts launch calls and never goes
    // down.
    int alive = 0;
    int launched = 0;

private:
    class Dialog final : public grelvane::FileDialog
    {
    public:
        Dialog(FakeFileDialogs& owner, const grelvane::FileDialogOptions& dialogOptions)
            : dialogs(owner)
            , options(dialogOptions)
        {
            ++dialogs.alive;
        }
        ~Dialog() override
        {
            --dialogs.alive;
            auto& requests = dialogs.open;
            // Removing its own open request here means a dialog destroyed while open can never be
            // completed afterwards.
            requests.erase(
                std::remove_if(requests.begin(), requests.end(), [this](auto& r) { return r.dialog == this; }),
                requests.end());
        }

        void launch(std::function<void(const juce::File&)> onComplete) override
        {
            ++dialogs.launched;
            // The request keeps a raw pointer to this Dialog; the destructor's erase keeps it from
            // outliving it.
            dialogs.open.push_back({options, std::move(onComplete), this});
        }

    private:
        // The owner must outlive every Dialog. In the fixture, dialogs is declared before bar, so
        // it is destroyed after it.
        FakeFileDialogs& dialogs;
        grelvane::FileDialogOptions options;
    };
};

class TaskbarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder("grelvane-taskbar-");
        ASSERT_TRUE(folder.isDirectory());
    }

    void TearDown() override
    {
        // Closing the bar closes any dialog still open; steps already posted
        // run, do nothing and let theirs go.
        bar.reset();
        EXPECT_TRUE(runMessageLoopUntil([this] { return dialogs.alive == 0; }));
        folder.deleteRecursively();
    }

    std::unique_ptr<TaskbarComponent> makeBar()
    {
        auto made = std::make_unique<TaskbarComponent>(processor, processor.parameters);
        // The factory is set before any dialog can open, so no real dialog ever appears.
        made->setFileDialogFactory(dialogs.factory());
        // Pages are only recorded; no browser is opened.
        made->setWebPageOpener([this](const juce::URL& url) { openedPages.add(url.toString(false)); });
        made->setSize(328, 29);
        return made;
    }

    juce::ComboBox& box() { return bar->getPresetBox(); }

    // A synchronous notification runs the box's change handler before pick returns.
    void pick(int itemId) { box().setSelectedId(itemId, juce::sendNotificationSync); }

    // Completes the open dialog and lets its posted step run.
    void finishDialog(const juce::File& result)
    {
        dialogs.complete(result);
        ASSERT_TRUE(runMessageLoopUntil([this] { return dialogs.alive == 0; }));
    }

    void click(juce::Button& button)
    {
        const auto before = box().getText();
        button.triggerClick();
        // The wait's result is ignored because some clicks leave the text as it was: a step back
        // from Default stays on Default and simply waits out the second.
        runMessageLoopUntil([&] { return box().getText() != before; }, 1000);
    }

    KSGrelvaneAudioProcessor processor;
    FakeFileDialogs dialogs;
    juce::StringArray openedPages;
    // bar is initialised after processor, dialogs and openedPages, which makeBar uses.
    std::unique_ptr<TaskbarComponent> bar = makeBar();
    juce::File folder;
};

TEST_F(TaskbarTest, ChildrenFollowTheBarsOwnGrid)
{
    const struct
    {
        int w, h;
        juce::Rectangle<int> menu, save, presets, prev, next;
    } layouts[] = {
        {328, 29, {0, 0, 34, 29}, {34, 0, 34, 29}, {70, 0, 216, 29}, {290, 0, 19, 29}, {309, 0, 19, 29}},
        // Halves go to even: 9.5 -> 10, 154.5 -> 154, so previous and next overlap by one.
        {164, 14, {0, 0, 17, 14}, {17, 0, 17, 14}, {35, 0, 108, 14}, {145, 0, 10, 14}, {154, 0, 10, 14}},
        // The window's initial 1120 x 630 gives the bar 191 x 17.
        {191, 17, {0, 0, 20, 17}, {20, 0, 20, 17}, {41, 0, 126, 17}, {169, 0, 11, 17}, {180, 0, 11, 17}},
    };
    for (const auto& l : layouts)
    {
        SCOPED_TRACE(testing::Message() << l.w << " x " << l.h);
        // Resizing alone must lay out the children again; nothing else is called before the bounds
        // are read.
        bar->setSize(l.w, l.h);
        EXPECT_EQ(bar->getMenuButton().getBounds(), l.menu);
        EXPECT_EQ(bar->getSaveButton().getBounds(), l.save);
        EXPECT_EQ(box().getBounds(), l.presets);
        EXPECT_EQ(bar->getPrevButton().getBounds(), l.prev);
        EXPECT_EQ(bar->getNextButton().getBounds(), l.next);
    }
}

TEST_F(TaskbarTest, OpensOnTheStoredFactoryPresetWithEveryPresetListed)
{
    // Items are the load entry plus 250 factory presets. Factory ids are index + 2: a ComboBox
    // does not use id 0 for an item, and id 1 is the load entry.
    ASSERT_EQ(box().getNumItems(), 251);
    EXPECT_EQ(box().getItemText(0), "Load Custom Preset...");
    EXPECT_EQ(box().getItemId(0), 1);
    for (int i = 0; i < 250; ++i)
    {
        ASSERT_EQ(box().getItemId(i + 1), i + 2);
        ASSERT_EQ(box().getItemText(i + 1), factoryName(i));
    }

    // A fresh instance stores 0: preset 001, although nothing was applied.
    EXPECT_EQ(box().getText(), factoryName(0));
    EXPECT_EQ(box().getSelectedId(), 2);
    // m1drive still at its default shows that the stored preset was only named, not applied.
    EXPECT_EQ(plainValue(processor, "m1drive"), defaultPlainValue(processor, "m1drive"));

    setPlain(processor, grelvane::currentPresetIndexID, 41.0f);
    bar = makeBar();
    EXPECT_EQ(box().getText(), factoryName(41));
    EXPECT_EQ(bar->getPresetManager().getCurrentIndex(), 41);

    // An index beyond the table shows Default with no item selected.
    setPlain(processor, grelvane::currentPresetIndexID, 300.0f);
    bar = makeBar();
    EXPECT_EQ(box().getText(), "Default");
    EXPECT_EQ(box().getSelectedId(), 0);
}

TEST_F(TaskbarTest, PickingAFactoryPresetAppliesItAndNamesIt)
{
    // Item id 6 is table index 6 - 2 = 4.
    pick(6); // preset 005
    EXPECT_EQ(box().getText(), factoryName(4));
    EXPECT_EQ(box().getSelectedId(), 6);
    EXPECT_EQ(plainValue(processor, grelvane::currentPresetIndexID), 4.0f);
    EXPECT_NE(plainValue(processor, "m1drive"), defaultPlainValue(processor, "m1drive"));
    // A factory item applies at once and opens no dialog.
    EXPECT_TRUE(dialogs.open.empty());
}

TEST_F(TaskbarTest, ResetReturnsEveryParameterToItsDefaultAndKeepsThePlaceInTheTable)
{
    pick(6); // preset 005, index 4
    changeEveryParameter(processor);

    // Menu result 1 is Reset.
    bar->handleMenuResult(1);
    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
        EXPECT_EQ(ranged.getValue(), ranged.getDefaultValue()) << ranged.paramID;
    }
    EXPECT_EQ(box().getText(), "Default");
    EXPECT_EQ(box().getSelectedId(), 0);

    // Next continues after the preset that was current.
    click(bar->getNextButton());
    EXPECT_EQ(box().getText(), factoryName(5));
    EXPECT_EQ(plainValue(processor, grelvane::currentPresetIndexID), 5.0f);
}

TEST_F(TaskbarTest, PreviousAndNextStepThroughTheTableWithDefaultAtBothEnds)
{
    // Starts on 001 (the stored index 0).
    const struct
    {
        bool next;
        const char* expected; // empty: the factory preset below
        int index;
    } steps[] = {
        {true, "", 1}, {false, "", 0}, {false, "Default", -1}, {false, "Default", -1}, {true, "", 0},
    };
    for (const auto& step : steps)
    {
        click(step.next ? bar->getNextButton() : bar->getPrevButton());
        const auto expected = juce::String(step.expected).isEmpty() ? factoryName(step.index) : step.expected;
        ASSERT_EQ(box().getText(), expected) << (step.next ? "next" : "previous");
        EXPECT_EQ(bar->getPresetManager().getCurrentIndex(), step.index);
    }

    // Id 251 is index 249, the last. Next wraps to Default, then to index 0.
    pick(251); // 250, the last
    click(bar->getNextButton());
    EXPECT_EQ(box().getText(), "Default");
    click(bar->getNextButton());
    EXPECT_EQ(box().getText(), factoryName(0));
}

TEST_F(TaskbarTest, LoadsAPresetFileThroughTheDialog)
{
    changeEveryParameter(processor);
    const auto saved = settings(processor);
    const auto file = folder.getChildFile("Crunch.grv");
    // The file holds the changed values, and the reset that follows moves away from them, so only
    // a successful load can bring them back.
    bar->getPresetManager().saveToFile(file);
    ASSERT_TRUE(file.existsAsFile());
    bar->handleMenuResult(1);
    ASSERT_NE(settings(processor), saved);

    pick(1);
    ASSERT_EQ(dialogs.open.size(), 1u);
    const auto& options = dialogs.open.front().options;
    EXPECT_EQ(options.mode, Mode::open);
    EXPECT_EQ(options.title, "Load Preset");
    EXPECT_EQ(options.pattern, "*.grv");
    // The dialog starts in the folder of the file last saved.
    EXPECT_EQ(options.initialLocation, folder) << "where the last file was";
    EXPECT_EQ(box().getText(), "Load Custom Preset...") << "while the dialog is open";

    // The result is taken one message later; the dialog goes with that step.
    dialogs.complete(file);
    // Right after completion nothing has been applied yet, and the posted step still holds the
    // dialog, which is why alive is still 1.
    EXPECT_NE(settings(processor), saved);
    EXPECT_EQ(dialogs.alive, 1);
    ASSERT_TRUE(runMessageLoopUntil([this] { return dialogs.alive == 0; }));
    EXPECT_TRUE(sameValues(settings(processor), saved));
    EXPECT_EQ(box().getText(), "Crunch");
    EXPECT_EQ(box().getSelectedId(), 0);

    // A file named like a factory preset selects that item without applying it.
    const auto named = folder.getChildFile(factoryName(2) + ".grv");
    ASSERT_TRUE(file.copyFileTo(named));
    // Menu result 3 opens the load dialog.
    bar->handleMenuResult(3);
    ASSERT_EQ(dialogs.open.size(), 1u);
    finishDialog(named);
    EXPECT_EQ(box().getText(), factoryName(2));
    EXPECT_EQ(box().getSelectedId(), 4);
    // The values come from the file, which holds the saved settings; only the name and the
    // selected item follow the factory table.
    EXPECT_TRUE(sameValues(settings(processor), saved));
}

TEST_F(TaskbarTest, LoadIgnoresWhatIsNoPresetFileAndTheItemWorksAgainAfterwards)
{
    const auto valid = folder.getChildFile("Valid.grv");
    bar->getPresetManager().saveToFile(valid);
    const auto validText = valid.loadFileAsString();

    const auto empty = folder.getChildFile("Empty.grv");
    writeBytes(empty, "");
    const auto wrongExtension = folder.getChildFile("Valid.xml");
    ASSERT_TRUE(valid.copyFileTo(wrongExtension));
    const auto directory = folder.getChildFile("Folder.grv");
    ASSERT_TRUE(directory.createDirectory());

    const struct
    {
        const char* what;
        juce::File file;
    } ignored[] = {
        {"cancel", {}},
        {"zero bytes", empty},
        {"another extension", wrongExtension},
        {"a folder", directory},
        {"a missing file", folder.getChildFile("Missing.grv")},
    };

    // Item id 8 is index 6, the name expected to survive every ignored load.
    pick(8);
    changeEveryParameter(processor, 0.2f);
    const auto before = allPlainValues(processor);
    for (const auto& c : ignored)
    {
        SCOPED_TRACE(c.what);
        const int launched = dialogs.launched;
        pick(1);
        // Picking the item the box already shows must open the dialog again; otherwise the entry
        // would be dead after one use.
        ASSERT_EQ(dialogs.launched, launched + 1) << "picking the item again opens the dialog again";
        finishDialog(c.file);
        EXPECT_EQ(allPlainValues(processor), before);
        EXPECT_EQ(bar->getPresetManager().getCurrentName(), factoryName(6));
        EXPECT_EQ(box().getText(), factoryName(6));
    }
    // No ignored case writes to the valid file.
    EXPECT_EQ(valid.loadFileAsString(), validText);
}

TEST(TaskbarPresetFile, IsAGrvFileWithinTheSizeThePresetManagerReads)
{
    const auto folder = makeTemporaryFolder("grelvane-preset-file-");
    ASSERT_TRUE(folder.isDirectory());
    const struct
    {
        const char* name;
        std::size_t size;
        bool preset;
    } cases[] = {
        {"a.grv", 1, true},
        {"b.GRV", 10, true},
        {"c.grv", 0, false},
        {"d.txt", 10, false},
        {"e.grv.txt", 10, false},
        {"f.grv", static_cast<std::size_t>(grelvane::maxStateTextBytes), true},
        {"g.grv", static_cast<std::size_t>(grelvane::maxStateTextBytes) + 1, false},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(c.name);
        // The content is only spaces: isPresetFile judges by extension and size and does not parse
        // the file.
        writeBytes(file, std::string(c.size, ' '));
        EXPECT_EQ(TaskbarComponent::isPresetFile(file), c.preset) << c.name;
    }
    // A missing file is rejected as well.
    EXPECT_FALSE(TaskbarComponent::isPresetFile(folder.getChildFile("missing.grv")));
    folder.deleteRecursively();
}

TEST_F(TaskbarTest, SavesUnderTheChosenNameWithTheGrvExtension)
{
    const struct
    {
        const char* chosen;
        const char* written;
    } names[] = {
        {"Crunch", "Crunch.grv"},
        {"Fuzz.txt", "Fuzz.grv"},
        {"Loud.GRV", "Loud.GRV"},
        {"My Sound", "My Sound.grv"},
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.chosen);
        changeEveryParameter(processor, 0.1f);
        bar->getSaveButton().triggerClick();
        // The save button's action reaches the dialog through the message loop, so the test waits
        // for the request to appear.
        ASSERT_TRUE(runMessageLoopUntil([this] { return !dialogs.open.empty(); }));
        const auto& options = dialogs.open.front().options;
        EXPECT_EQ(options.mode, Mode::save);
        EXPECT_EQ(options.title, "Save Preset");
        EXPECT_EQ(options.pattern, "*.grv");
        EXPECT_TRUE(options.warnAboutOverwriting);

        finishDialog(folder.getChildFile(n.chosen));
        const auto written = folder.getChildFile(n.written);
        ASSERT_TRUE(written.existsAsFile());
        EXPECT_EQ(box().getText(), written.getFileNameWithoutExtension());
        // The preset folder follows the folder of the file just saved.
        EXPECT_EQ(bar->getPresetManager().getPresetFolder(), folder);

        // What was written loads back.
        const auto saved = settings(processor);
        changeEveryParameter(processor, 0.3f);
        bar->getPresetManager().loadFromFile(written);
        EXPECT_TRUE(sameValues(settings(processor), saved));
    }
    // The name as chosen, Fuzz.txt, is never written.
    EXPECT_FALSE(folder.getChildFile("Fuzz.txt").exists());
}

TEST_F(TaskbarTest, SavingReplacesOnlyTheFileTheDialogAskedAbout)
{
    const auto existing = folder.getChildFile("Crunch.grv");
    writeBytes(existing, "keep me");

    // The dialog was given "Crunch", which does not exist, so it asked nothing:
    // Crunch.grv stays, and the preset goes beside it.
    bar->showSaveDialog();
    finishDialog(folder.getChildFile("Crunch"));
    EXPECT_EQ(existing.loadFileAsString(), "keep me");
    const auto shown = box().getText();
    EXPECT_NE(shown, "Crunch");
    // Only the exact path the dialog returned counts as agreed to, so an added extension that hits
    // an existing file makes the bar pick another name; the test checks only that the name differs
    // and its file exists.
    EXPECT_TRUE(folder.getChildFile(shown + ".grv").existsAsFile());

    // Chosen as it is, the user has agreed to replace it.
    bar->showSaveDialog();
    finishDialog(existing);
    EXPECT_NE(existing.loadFileAsString(), "keep me");
    EXPECT_EQ(box().getText(), "Crunch");
}

TEST_F(TaskbarTest, AFailedOrCancelledSaveShowsNoNewName)
{
    // Item id 4 is index 2.
    pick(4);
    const auto blocker = folder.getChildFile("not a folder");
    writeBytes(blocker, "x");

    // The first target lies under a plain file, so it cannot be written; the second is a cancel.
    // Both must leave name, item, index and folder as they were.
    const juce::File targets[] = {blocker.getChildFile("Lost.grv"), juce::File()};
    for (const auto& target : targets)
    {
        bar->showSaveDialog();
        finishDialog(target);
        EXPECT_EQ(box().getText(), factoryName(2));
        EXPECT_EQ(box().getSelectedId(), 4);
        EXPECT_EQ(bar->getPresetManager().getCurrentIndex(), 2);
        EXPECT_NE(bar->getPresetManager().getPresetFolder(), blocker);
    }
}

TEST_F(TaskbarTest, OptionsMenuItemsAndWebPages)
{
    int learn = 0, clear = 0;
    // With no callbacks set, results 4 and 5 do nothing and must not fail.
    for (const int unset : {4, 5})
        bar->handleMenuResult(unset);

    bar->onMidiLearn = [&] { ++learn; };
    bar->onClearMidiMappings = [&] { ++clear; };
    bar->handleMenuResult(4);
    bar->handleMenuResult(5);
    bar->handleMenuResult(5);
    EXPECT_EQ(learn, 1);
    EXPECT_EQ(clear, 2);

    // Results 6 and 7 go through the page opener.
    bar->handleMenuResult(6);
    bar->handleMenuResult(7);
    EXPECT_EQ(openedPages.joinIntoString(" "),
              "https://www.kestrune.com/grelvane/manual/ https://www.kestrune.com/contact/");

    // Result 2 opens the save dialog, result 3 the load dialog.
    bar->handleMenuResult(2);
    bar->handleMenuResult(3);
    ASSERT_EQ(dialogs.open.size(), 2u);
    EXPECT_EQ(dialogs.open[0].options.mode, Mode::save);
    EXPECT_EQ(dialogs.open[1].options.mode, Mode::open);

    const auto before = allPlainValues(processor);
    // 0, which is what a dismissed menu returns, and the unknown 8 and -1 change nothing and open
    // nothing.
    for (const int nothing : {0, 8, -1})
        bar->handleMenuResult(nothing);
    EXPECT_EQ(allPlainValues(processor), before);
    EXPECT_EQ(dialogs.launched, 2);
    EXPECT_EQ(openedPages.size(), 2);
}

// The host may close the window while a dialog, the menu or a posted step is
// still pending; none of them may reach the bar afterwards (the sanitizer
// build checks that nothing touches freed memory). An open dialog closes with
// the bar, unanswered.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i); window->getName() == "menu")
            return window;
    return nullptr;
}

TEST_F(TaskbarTest, DialogsCloseWithTheBarAndStepsPostedBeforeDoNothing)
{
    const auto valid = folder.getChildFile("Valid.grv");
    bar->getPresetManager().saveToFile(valid);
    changeEveryParameter(processor);
    const auto before = allPlainValues(processor);
    const auto saveTarget = folder.getChildFile("Late.grv");

    // Closed with both dialogs still open.
    bar->showLoadDialog();
    bar->showSaveDialog();
    ASSERT_EQ(dialogs.alive, 2);
    // Resetting the bar destroys both dialogs at once; their destructors drop the requests, so
    // nothing can complete them later.
    bar.reset();
    EXPECT_EQ(dialogs.alive, 0);
    EXPECT_TRUE(dialogs.open.empty());

    // Closed after the dialog finished, with its step posted but not yet run.
    bar = makeBar();
    bar->showLoadDialog();
    bar->showSaveDialog();
    // Both are completed, so their steps are posted, but the bar goes before those steps run. The
    // steps must find it gone and only release the dialogs.
    dialogs.complete(valid);
    dialogs.complete(saveTarget);
    EXPECT_EQ(dialogs.alive, 2);
    bar.reset();
    ASSERT_TRUE(runMessageLoopUntil([this] { return dialogs.alive == 0; }));

    EXPECT_EQ(allPlainValues(processor), before);
    // The save step, had it acted, would have created this file.
    EXPECT_FALSE(saveTarget.exists());
}

// The menu is a window of its own: these need a display (the test command
// gives them a virtual one).
bool haveDisplay()
{
    // Without a primary display no window can open, and the tests below skip.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

TEST_F(TaskbarTest, AnOpenMenuClosesWithTheBar)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    bar->showOptionsMenu();
    ASSERT_NE(findMenuWindow(), nullptr);

    // Closing the bar deletes its look-and-feel: the menu must not go on using
    // it (the framework reports a look-and-feel deleted while in use).
    bar.reset();
    EXPECT_TRUE(runMessageLoopUntil([] { return findMenuWindow() == nullptr; }));
    // The loop runs on a little longer so that any pending message still touching the deleted
    // look-and-feel would run within the test.
    runMessageLoopFor(50);
}

// Runs a function when a component is deleted.
class WhenDeleted final : public juce::ComponentListener
{
public:
    WhenDeleted(juce::Component& watched, std::function<void()> onDeletion)
        : component(&watched)
        , run(std::move(onDeletion))
    {
        // SafePointer lets the destructor skip removal when the component is already gone.
        watched.addComponentListener(this);
    }
    ~WhenDeleted() override
    {
        if (component != nullptr)
            component->removeComponentListener(this);
    }

    // The callback runs while the component is being deleted, before its memory is freed.
    void componentBeingDeleted(juce::Component&) override { run(); }

private:
    juce::Component::SafePointer<juce::Component> component;
    std::function<void()> run;
};

TEST_F(TaskbarTest, AMenuChoiceIsHandledOneMessageLaterAndDroppedWhenTheBarIsGone)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    for (const bool closeFirst : {false, true})
    {
        SCOPED_TRACE(closeFirst ? "closed before the posted step" : "open");
        bar = makeBar();
        changeEveryParameter(processor);
        const auto changed = allPlainValues(processor);

        bar->showOptionsMenu();
        auto* menu = findMenuWindow();
        ASSERT_NE(menu, nullptr);

        // The menu's window goes before its callback runs, so a message posted
        // then runs after the callback and before what the callback posts.
        bool betweenRan = false;
        // The function is called as the menu's window is deleted, so the message it posts runs
        // after the menu's callback and before the bar's posted step.
        const WhenDeleted whenClosed(*menu,
                                     [&]
                                     {
                                         juce::MessageManager::callAsync(
                                             [&]
                                             {
                                                 betweenRan = true;
                                                 EXPECT_EQ(allPlainValues(processor), changed)
                                                     << "acted on inside the menu's callback";
                                                 // Closing the bar at that point leaves the bar's
                                                 // step queued with nothing to act on.
                                                 if (closeFirst)
                                                     bar.reset();
                                             });
                                     });

        // "Reset", chosen from the keyboard.
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        // Down highlights the first item, Reset, and Return chooses it.
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(runMessageLoopUntil([&] { return betweenRan; }));

        if (closeFirst)
        {
            // The loop runs on for the dropped step; the values must stay as changed.
            runMessageLoopFor(50);
            EXPECT_EQ(allPlainValues(processor), changed);
        }
        else
        {
            // With the bar alive, its step resets everything to the defaults.
            EXPECT_TRUE(runMessageLoopUntil([&] { return allPlainValues(processor) != changed; }));
            EXPECT_EQ(plainValue(processor, "m1drive"), defaultPlainValue(processor, "m1drive"));
        }
    }
}

template <typename Type>
Type* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = dynamic_cast<Type*>(desktop.getComponent(i));
            found != nullptr && found->isVisible())
            return found;
    return nullptr;
}

template <typename Type>
Type* findChild(juce::Component& parent, const std::function<bool(Type&)>& matches)
{
    // Depth first: each child is tested before its own children are searched.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*>(child); found != nullptr && matches(*found))
            return found;
        if (auto* deeper = findChild<Type>(*child, matches))
            return deeper;
    }
    return nullptr;
}

// The real dialogs behind the seam: the framework's own window here.
TEST_F(TaskbarTest, TheSystemSaveDialogAsksBeforeItReturnsAnExistingFile)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    const auto existing = folder.getChildFile("Crunch.grv");
    writeBytes(existing, "keep me");

    grelvane::FileDialogOptions options;
    options.mode = Mode::save;
    options.title = "Save Preset";
    options.initialLocation = folder;
    options.pattern = "*.grv";
    options.warnAboutOverwriting = true;

    std::optional<juce::File> result;
    const auto dialog = grelvane::makeSystemFileDialog(options);
    dialog->launch([&result](const juce::File& chosen) { result = chosen; });

    juce::FileChooserDialogBox* window = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return (window = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }));
    auto* browser = findChild<juce::FileBrowserComponent>(*window, [](auto&) { return true; });
    auto* saveButton =
        findChild<juce::TextButton>(*window, [](juce::TextButton& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(saveButton, nullptr);
    // The name is set on the browser directly, as if typed.
    browser->setFileName("Crunch.grv");

    for (const int answer : {0, 1})
    {
        SCOPED_TRACE(answer == 0 ? "declined" : "agreed");
        // The second pass presses Save again on the same dialog, which stayed open after the
        // refusal.
        saveButton->triggerClick();
        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE(
            runMessageLoopUntil([&] { return (question = findOnDesktop<juce::AlertWindow>()) != nullptr; }));
        EXPECT_FALSE(result.has_value());
        question->exitModalState(answer);
        ASSERT_TRUE(runMessageLoopUntil([&] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
        // A refusal is expected to produce nothing, so a short wait is enough; agreeing should
        // complete within the longer one.
        runMessageLoopUntil([&] { return result.has_value(); }, answer == 0 ? 100 : 5000);
        EXPECT_EQ(result.has_value(), answer == 1);
    }

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, existing);
    // The dialog only returns the path; writing is left to whoever launched it.
    EXPECT_EQ(existing.loadFileAsString(), "keep me") << "the dialog only chooses";
    EXPECT_TRUE(runMessageLoopUntil([] { return findOnDesktop<juce::FileChooserDialogBox>() == nullptr; }));
}

TEST_F(TaskbarTest, TheSystemLoadDialogCompletesWithNoFileWhenCancelled)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    grelvane::FileDialogOptions options;
    options.title = "Load Preset";
    options.initialLocation = folder;
    options.pattern = "*.grv";
    std::optional<juce::File> result;
    const auto dialog = grelvane::makeSystemFileDialog(options);
    dialog->launch([&result](const juce::File& chosen) { result = chosen; });

    juce::FileChooserDialogBox* window = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return (window = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }));
    auto* cancel = findChild<juce::TextButton>(*window, [](juce::TextButton& b)
                                               { return b.getButtonText() == "Cancel"; });
    ASSERT_NE(cancel, nullptr);
    cancel->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return result.has_value(); }));
    // A cancel completes with an empty File, which is what the bar treats as no choice.
    EXPECT_EQ(*result, juce::File());
}

// The window owns its dialogs: closed while the system's dialog is open, with
// a file already picked in it, it takes the dialog along, and that file is
// neither saved nor loaded.
TEST_F(TaskbarTest, ClosingTheBarClosesItsOpenSystemDialogUnanswered)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    const auto preset = folder.getChildFile("Preset.grv");
    bar->getPresetManager().saveToFile(preset);

    for (const bool saving : {true, false})
    {
        SCOPED_TRACE(saving ? "save" : "load");
        bar = makeBar();
        // The real dialog factory replaces the fake one on this bar only.
        bar->setFileDialogFactory(grelvane::makeSystemFileDialog);
        changeEveryParameter(processor, saving ? 0.2f : 0.4f);
        const auto before = allPlainValues(processor);

        if (saving)
            bar->getSaveButton().triggerClick();
        else
            pick(1); // "Load Custom Preset..."

        juce::FileChooserDialogBox* window = nullptr;
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return (window = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }));
        EXPECT_EQ(window->getName(), juce::String(saving ? "Save Preset" : "Load Preset"));
        auto* browser = findChild<juce::FileBrowserComponent>(*window, [](auto&) { return true; });
        ASSERT_NE(browser, nullptr);
        // A file name is entered, so the dialog would have a result if it were answered.
        browser->setFileName(saving ? "Typed.grv" : preset.getFileName());

        bar.reset();
        // The dialog must be gone synchronously during the bar's reset, not at some later message.
        EXPECT_EQ(findOnDesktop<juce::FileChooserDialogBox>(), nullptr) << "the dialog outlived its window";
        runMessageLoopFor(50);
        // No modal state may be left behind that would block the host's other windows.
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(allPlainValues(processor), before);
        EXPECT_FALSE(folder.getChildFile("Typed.grv").exists());
    }
}

// Windows of a type on the desktop, shown or not.
template <typename Type>
int countOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    int count = 0;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<Type*>(desktop.getComponent(i)) != nullptr ? 1 : 0;
    return count;
}

// Windows of a type on the desktop, shown or not.
template <typename Type>
std::vector<Type*> allOnDesktop()
{
    std::vector<Type*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<Type*>(desktop.getComponent(i)))
            found.push_back(window);
    return found;
}

// Waits for a window of a type that was not on the desktop before; null when
// none comes.
template <typename Type>
Type* waitForNewWindow(const std::vector<Type*>& before)
{
    // When several new windows show at once, the last one in desktop order is returned.
    Type* found = nullptr;
    runMessageLoopUntil(
        [&]
        {
            for (auto* window : allOnDesktop<Type>())
                if (window->isVisible() && std::find(before.begin(), before.end(), window) == before.end())
                    found = window;
            return found != nullptr;
        });
    return found;
}

juce::TextButton* findButton(juce::Component& window, const juce::String& text)
{
    return findChild<juce::TextButton>(window,
                                       [&text](juce::TextButton& b) { return b.getButtonText() == text; });
}

// The framework's dialog asks in windows of its own: whether to overwrite the
// file chosen, a new folder's name, and why that folder could not be made.
// Closing the bar while one asks takes the question along with the dialog, at
// once, and nothing is written.
TEST_F(TaskbarTest, ClosingTheBarClosesTheQuestionItsSystemDialogAsks)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    struct Case
    {
        const char* button;
        // The new folder's name given, that of the existing file: the
        // folder cannot be made, and the dialog says so.
        bool nameTaken;
    };
    // Save with an existing name asks whether to overwrite; New Folder asks for a name, and with a
    // taken name the dialog then reports the failure.
    for (const auto& c : {Case{"Save", false}, Case{"New Folder", false}, Case{"New Folder", true}})
    {
        SCOPED_TRACE(juce::String(c.button) + (c.nameTaken ? ", name taken" : ""));
        bar = makeBar();
        bar->setFileDialogFactory(grelvane::makeSystemFileDialog);
        const auto existing = folder.getChildFile("Existing.grv");
        bar->getPresetManager().saveToFile(existing);
        ASSERT_TRUE(existing.existsAsFile());
        const auto kept = existing.loadFileAsString();
        changeEveryParameter(processor);
        const auto before = allPlainValues(processor);

        bar->getSaveButton().triggerClick();
        juce::FileChooserDialogBox* window = nullptr;
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return (window = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }));
        auto* browser = findChild<juce::FileBrowserComponent>(*window, [](auto&) { return true; });
        auto* pressed = findButton(*window, c.button);
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(pressed, nullptr);
        browser->setFileName(existing.getFileName());
        pressed->triggerClick();
        // No alert is open before the press, so any visible alert is the one just asked.
        auto* question = waitForNewWindow<juce::AlertWindow>({});
        ASSERT_NE(question, nullptr);

        if (c.nameTaken)
        {
            auto* name = question->getTextEditor("Folder Name");
            auto* create = findButton(*question, "Create Folder");
            ASSERT_NE(name, nullptr);
            ASSERT_NE(create, nullptr);
            name->setText(existing.getFileName());
            create->triggerClick();
            ASSERT_TRUE(runMessageLoopUntil(
                [&]
                {
                    auto* shown = findOnDesktop<juce::AlertWindow>();
                    // The report is an alert without the name editor, which tells it apart from
                    // the name prompt.
                    return shown != nullptr && shown->getTextEditor("Folder Name") == nullptr;
                }))
                << "the dialog says why";
        }

        bar.reset();
        EXPECT_EQ(countOnDesktop<juce::AlertWindow>(), 0) << "the question outlived its dialog";
        EXPECT_EQ(countOnDesktop<juce::FileChooserDialogBox>(), 0);
        runMessageLoopFor(50);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(existing.loadFileAsString(), kept);
        // Only Existing.grv is left: no folder and no new file were created.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
        EXPECT_EQ(allPlainValues(processor), before);
    }
}

// Several windows of the plug-in in one process (instances of it), and
// whatever else in the process asks in a window of the framework's: a dialog
// that goes takes along only the questions it asked itself. Every other
// question stays open, unanswered, and answers as before once it is answered.
TEST_F(TaskbarTest, ClosingTheBarLeavesTheQuestionsOfOtherWindowsOpenAndUnanswered)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display";

    const auto existing = folder.getChildFile("Existing.grv");
    bar->getPresetManager().saveToFile(existing);
    const auto kept = existing.loadFileAsString();
    bar->setFileDialogFactory(grelvane::makeSystemFileDialog);

    KSGrelvaneAudioProcessor otherProcessor;
    changeEveryParameter(otherProcessor);
    auto otherBar = std::make_unique<TaskbarComponent>(otherProcessor, otherProcessor.parameters);
    otherBar->setFileDialogFactory(grelvane::makeSystemFileDialog);

    // Each bar's Save dialog, with the existing file's name given and Save
    // pressed: it asks whether to overwrite the file.
    struct Asked
    {
        juce::Component::SafePointer<juce::Component> dialog;
        juce::Component::SafePointer<juce::AlertWindow> question;
    };
    // An empty Asked comes back when any step fails, and the ASSERTs that follow catch it.
    const auto askToOverwrite = [&](TaskbarComponent& which)
    {
        Asked asked;
        which.getSaveButton().triggerClick();
        // Only a dialog that was not on the desktop before counts, so the second bar's dialog is
        // not mistaken for the first.
        auto* window = waitForNewWindow(allOnDesktop<juce::FileChooserDialogBox>());
        if (window == nullptr)
            return asked;
        auto* browser = findChild<juce::FileBrowserComponent>(*window, [](auto&) { return true; });
        auto* save = findButton(*window, "Save");
        if (browser == nullptr || save == nullptr)
            return asked;
        asked.dialog = window;
        browser->setFileName(existing.getFullPathName());
        const auto before = allOnDesktop<juce::AlertWindow>();
        save->triggerClick();
        asked.question = waitForNewWindow(before);
        return asked;
    };

    // This bar asks first, then the other's, then something else in the
    // process: the later questions lie in front of this bar's dialog.
    const auto mine = askToOverwrite(*bar);
    ASSERT_NE(mine.question, nullptr);
    const auto others = askToOverwrite(*otherBar);
    ASSERT_NE(others.question, nullptr);
    std::optional<int> answer;
    const auto alertsBefore = allOnDesktop<juce::AlertWindow>();
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                     .withTitle("Another question")
                                     .withMessage("Asked elsewhere in the process.")
                                     .withButton("Yes")
                                     .withButton("No"),
                                 [&answer](int result) { answer = result; });
    // SafePointers become null if the window is deleted, which is how the checks below see what
    // closed.
    const juce::Component::SafePointer<juce::AlertWindow> elsewhere = waitForNewWindow(alertsBefore);
    ASSERT_NE(elsewhere, nullptr);

    bar.reset();
    // This bar's question and dialog must be gone as soon as the reset returns.
    EXPECT_EQ(mine.question, nullptr) << "its own question goes with it";
    EXPECT_EQ(mine.dialog, nullptr);
    runMessageLoopFor(50);
    using Window = juce::Component::SafePointer<juce::Component>;
    for (const auto& [what, window] : {std::pair{"the other window's question", Window(others.question)},
                                       std::pair{"the other window's dialog", others.dialog},
                                       std::pair{"the question asked elsewhere", Window(elsewhere)}})
    {
        SCOPED_TRACE(what);
        if (window == nullptr)
        {
            ADD_FAILURE() << "closed";
            continue;
        }
        EXPECT_TRUE(window->isVisible());
        // Passing false counts a window as modal even when other modal windows lie in front of it.
        EXPECT_TRUE(window->isCurrentlyModal(false)) << "answered";
    }
    EXPECT_FALSE(answer.has_value()) << "answered " << answer.value_or(-1);
    EXPECT_EQ(existing.loadFileAsString(), kept);

    // Answered, each does what it would have done.
    ASSERT_NE(others.question, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    auto* overwrite = findButton(*others.question, "Overwrite");
    auto* yes = findButton(*elsewhere, "Yes");
    ASSERT_NE(overwrite, nullptr);
    ASSERT_NE(yes, nullptr);
    overwrite->triggerClick();
    // The test expects 1 for Yes, the first button.
    yes->triggerClick();
    EXPECT_TRUE(
        runMessageLoopUntil([&] { return existing.loadFileAsString() != kept && answer.has_value(); }));
    EXPECT_EQ(answer.value_or(-1), 1);
    // Both remaining windows close once answered.
    EXPECT_TRUE(runMessageLoopUntil([&] { return others.dialog == nullptr && elsewhere == nullptr; }));
    // The other bar goes last, after its dialog has finished.
    otherBar.reset();
}
} // namespace
