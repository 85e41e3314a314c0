// The plug-in's own window through the built bundle, in a real window of our
// host on the (virtual) X display: its size and its limits as a host meets
// them, a size given without asking those limits, what the screen shows,
// closing and reopening, closing while learning and closing while
// notifications are on their way.

#include "support/Captures.h"
#include "support/DamagedPictures.h"
#include "support/LinkedBundle.h"
#include "support/LogFilter.h"
#include "support/MessageLoop.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/LivePlayback.h"
#include "tools/host/PluginView.h"
#include "tools/host/PresetDialog.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

using namespace grelvane::host;

namespace juce
{
// Rectangles in the tests' messages.
inline void PrintTo(const Rectangle<int>& r, std::ostream* out)
{
    *out << r.toString();
}
} // namespace juce
using grelvane::test::largestDifference;
using grelvane::test::litShare;
using grelvane::test::runMessageLoopFor;
using grelvane::test::runMessageLoopUntil;
using grelvane::test::stillParts;

namespace
{
const juce::File bundle{GRELVANE_VST3_BUNDLE};
const char* const moduleNames[] = {"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"};

class Vst3EditorWindow : public testing::Test
{
protected:
    std::unique_ptr<HostedPlugin> loadPlugin(const juce::File& from = bundle)
    {
        juce::String error;
        auto plugin = HostedPlugin::load(from, error);
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin != nullptr)
        {
            EXPECT_TRUE(plugin->setChannels(2));
            plugin->prepare(48000.0, 256);
        }
        return plugin;
    }

    static std::unique_ptr<EditorWindow> openWindow(HostedPlugin& plugin)
    {
        juce::String error;
        auto window = EditorWindow::open(plugin, error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

    // Every framework assertion fails the test, but for the expected note that
    // the plug-in called the host from its own message thread.
    grelvane::test::ScopedLogFilter assertions{isCallFromPluginMessageThread};
};

double meanBrightness(const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt(x, y).getPerceivedBrightness();
    return sum / static_cast<double>(area.getWidth() * area.getHeight());
}

// The window shows the plug-in's pictures: its faceplate lights most of it.
bool showsThePictures(const juce::Image& capture)
{
    return capture.isValid() && litShare(capture) > 0.5;
}

juce::Image captureWhenDrawn(const EditorWindow& window)
{
    juce::Image shown;
    runMessageLoopUntil(
        [&]
        {
            shown = window.capture();
            return showsThePictures(shown) && shown.getWidth() == window.getWidth() &&
                   shown.getHeight() == window.getHeight();
        },
        5000);
    return shown;
}

// The plug-in's state with the given MIDI mappings in place of any it had.
juce::MemoryBlock withMidiMappings(const juce::MemoryBlock& state, const char* mappings)
{
    const auto blobSize = static_cast<size_t>(
        9 + juce::ByteOrder::littleEndianInt(static_cast<const char*>(state.getData()) + 4));
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(blobSize));
    xml->deleteAllChildElementsWithTagName("MIDI_MAPPINGS");
    xml->addChildElement(juce::parseXML(mappings).release());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    result.append(static_cast<const char*>(state.getData()) + blobSize, state.getSize() - blobSize);
    return result;
}

double shownValue(HostedPlugin& plugin, const juce::String& name)
{
    auto* p = plugin.findParameter(name);
    return p->getText(p->getValue(), 1024).getDoubleValue();
}

} // namespace

TEST_F(Vst3EditorWindow, OpensAtItsSizeAndHoldsHostResizesToItsLimits)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto window = openWindow(*plugin);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(window->getWidth(), 1120);
    EXPECT_EQ(window->getHeight(), 630);
    const auto opened = captureWhenDrawn(*window);
    ASSERT_TRUE(showsThePictures(opened));
    EXPECT_EQ(opened.getBounds(), juce::Rectangle<int>(0, 0, 1120, 630));

    struct Case
    {
        int width, height; // asked for
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {3000, 2000, 1920, 1080}, {500, 500, 768, 432},     {2000, 1000, 1778, 1000}, {1000, 1000, 1000, 563},
        {1200, 600, 1067, 600},   {1920, 1080, 1920, 1080}, {1120, 630, 1120, 630},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "asked " << c.width << " x " << c.height);
        window->resize(c.width, c.height);
        EXPECT_EQ(window->getWidth(), c.expectedWidth);
        EXPECT_EQ(window->getHeight(), c.expectedHeight);
        const auto shown = captureWhenDrawn(*window);
        EXPECT_EQ(shown.getWidth(), c.expectedWidth);
        EXPECT_EQ(shown.getHeight(), c.expectedHeight);
    }
}

namespace
{
// What the view's window shows once the plug-in's window in it has the size
// given and has drawn all of it there: a resize repaints in parts.
juce::Image captureWhenShown(const PluginView& view, juce::Rectangle<int> drawn)
{
    juce::Image shown, before;
    runMessageLoopUntil(
        [&]
        {
            before = shown;
            shown = view.capture();
            if (shown.getWidth() != view.getWidth() || shown.getHeight() != view.getHeight() ||
                before.getBounds() != shown.getBounds() ||
                view.getViewWindowSize() != drawn.withZeroOrigin() ||
                !showsThePictures(shown.getClippedImage(drawn)))
                return false;
            for (const auto& part : stillParts(drawn))
                if (largestDifference(before, shown, part) != 0)
                    return false;
            return true;
        },
        10000);
    return shown;
}
} // namespace

// A host or window manager may give the view a size past its limits without
// asking its size constraint first (a plug-in window maximised on a large
// screen). The view keeps the largest size its limits allow within the one
// given, so that the plug-in's window, and the image it paints through, is
// never larger than 1920 x 1080, and asks the host for that size once: a
// host that follows takes it; one that insists keeps its own window and is
// not asked again until it has chosen an allowed size itself, and then only
// for a size it has not been asked about before.
TEST_F(Vst3EditorWindow, AViewGivenASizePastItsLimitsKeepsTheLargestAllowedAndAsksOnce)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    juce::String error;
    auto view = PluginView::open(*plugin, error);
    ASSERT_NE(view, nullptr) << error;

    // The sizes asked for since the view opened (it tells its own size then).
    std::size_t atOpen = view->getSizeRequests().size();
    const auto asked = [&]
    {
        const auto all = view->getSizeRequests();
        return std::vector<juce::Rectangle<int>>(all.begin() + static_cast<std::ptrdiff_t>(atOpen),
                                                 all.end());
    };

    // What the window shows at a size within the limits, given the same way:
    // nothing is asked there.
    const auto shownAt = [&](juce::Rectangle<int> size)
    {
        view->forceSize(size.getWidth(), size.getHeight());
        EXPECT_TRUE(asked().empty());
        return captureWhenShown(*view, size);
    };
    const auto expectSameFaceplate = [](const juce::Image& shown, const juce::Image& expected)
    {
        ASSERT_TRUE(shown.isValid());
        ASSERT_TRUE(showsThePictures(expected));
        for (const auto& part : stillParts(expected.getBounds()))
            EXPECT_LE(largestDifference(shown, expected, part), 2) << part.toString();
    };

    // Kept as the view's size check answers (a part of a pixel up).
    struct Case
    {
        int width, height; // given
        juce::Rectangle<int> kept;
    };
    const Case cases[] = {
        {2400, 1350, {1920, 1080}},
        {1174, 1310, {1174, 661}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "given " << c.width << " x " << c.height);
        const auto expected = shownAt(c.kept);

        view->forceSize(c.width, c.height);
        EXPECT_EQ(asked(), std::vector<juce::Rectangle<int>>{c.kept});
        EXPECT_EQ(view->getViewWindowSize(), c.kept);
        EXPECT_EQ(view->getWidth(), c.kept.getWidth()); // our window followed
        EXPECT_EQ(view->getHeight(), c.kept.getHeight());
        expectSameFaceplate(captureWhenShown(*view, c.kept), expected);

        view.reset();
        view = PluginView::open(*plugin, error);
        ASSERT_NE(view, nullptr) << error;
        atOpen = view->getSizeRequests().size();
    }

    // A host that keeps its window at the size it gave, whatever it is asked.
    const juce::Rectangle<int> largest{1920, 1080};
    const auto expected = shownAt(largest);
    view->answerSizeRequests(PluginView::SizeRequests::refused);
    view->forceSize(2400, 1350);
    EXPECT_EQ(asked(), std::vector<juce::Rectangle<int>>{largest});
    EXPECT_EQ(view->getWidth(), 2400);
    const auto shown = captureWhenShown(*view, largest);
    EXPECT_EQ(view->getViewWindowSize(), largest);
    expectSameFaceplate(shown.getClippedImage(largest), expected);
    // Around it is the host's own black.
    EXPECT_EQ(litShare(shown, {1920, 0, 480, 1350}), 0.0);
    EXPECT_EQ(litShare(shown, {0, 1080, 1920, 270}), 0.0);

    // Given that size or another past the limits again: nothing more is asked.
    view->forceSize(2400, 1350);
    view->forceSize(2560, 1440);
    view->forceSize(1174, 1310);
    runMessageLoopFor(100);
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_EQ(view->getViewWindowSize(), juce::Rectangle<int>(1174, 661));

    // A size the host chose within the limits ends its insisting: past them
    // again, it is asked again, though never twice for one size it gives.
    view->forceSize(1120, 630);
    view->forceSize(2400, 1350);
    runMessageLoopFor(100);
    EXPECT_EQ(asked().size(), 1u);
    view->forceSize(2560, 1440);
    EXPECT_EQ(asked(), (std::vector<juce::Rectangle<int>>{largest, largest}));
    EXPECT_EQ(view->getViewWindowSize(), largest);
}

// A host that keeps its window maximised may answer the view's request with
// a size of its own (its rounding of the size asked, or a smaller one it
// allows) and then give the view its maximised size again, from inside the
// request or later from its run loop. The view asks once, however long the
// host goes on, and never from inside its own request; past the limits again,
// it keeps the largest size they allow.
TEST_F(Vst3EditorWindow, AHostAnsweringWithASizeOfItsOwnAndMaximisingAgainIsAskedOnce)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);

    using Answer = std::function<juce::Rectangle<int>(juce::Rectangle<int>)>;
    const Answer pixelOver = [](juce::Rectangle<int> asked)
    { return asked.withSize(asked.getWidth() + 1, asked.getHeight() + 1); };
    const Answer pixelUnder = [](juce::Rectangle<int> asked)
    { return asked.withSize(asked.getWidth() - 1, asked.getHeight() - 1); };
    const Answer smaller = [](juce::Rectangle<int>) { return juce::Rectangle<int>(1600, 900); };
    struct Case
    {
        const char* answer;
        Answer answerFor;
        PluginView::SizeRequests when;
    };
    const Case cases[] = {
        {"its rounding up, from inside the request", pixelOver, PluginView::SizeRequests::answeredInside},
        {"1600 x 900, from inside the request", smaller, PluginView::SizeRequests::answeredInside},
        {"its rounding down, from its run loop", pixelUnder, PluginView::SizeRequests::answeredLater},
        {"1600 x 900, from its run loop", smaller, PluginView::SizeRequests::answeredLater},
    };
    const juce::Rectangle<int> largest{1920, 1080};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "answered with " << c.answer);
        juce::String error;
        const auto view = PluginView::open(*plugin, error);
        ASSERT_NE(view, nullptr) << error;
        const auto atOpen = static_cast<std::ptrdiff_t>(view->getSizeRequests().size());

        view->answerSizeRequests(c.when, c.answerFor);
        view->forceSize(3840, 2160);
        runMessageLoopFor(300); // some twenty turns of the host's run loop

        const auto all = view->getSizeRequests();
        const std::vector<juce::Rectangle<int>> asked(all.begin() + atOpen, all.end());
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.empty() ? juce::Rectangle<int>() : asked.front(), largest);
        EXPECT_EQ(view->getDeepestRequest(), 1);
        EXPECT_TRUE(runMessageLoopUntil([&] { return view->getViewWindowSize() == largest; }, 2000))
            << view->getViewWindowSize().toString();
    }
}

// Many hosts hand every view the same run loop. With two windows open on one,
// closing one leaves the other live: its timer still repaints it (the module
// screens' curves scroll) and a click still opens its options menu.
TEST_F(Vst3EditorWindow, ClosingOneOfTwoViewsOnOneRunLoopLeavesTheOtherLive)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto runLoop = makeHostRunLoop();
    juce::String error;
    auto first = PluginView::open(*plugin, error, runLoop);
    ASSERT_NE(first, nullptr) << error;
    const auto second = PluginView::open(*plugin, error, runLoop);
    ASSERT_NE(second, nullptr) << error;
    const juce::Rectangle<int> opened{1120, 630};
    ASSERT_TRUE(showsThePictures(captureWhenShown(*second, opened)));

    first.reset();

    const auto before = second->capture();
    EXPECT_TRUE(runMessageLoopUntil(
        [&]
        {
            const auto now = second->capture();
            return now.getBounds() == before.getBounds() && largestDifference(before, now, opened) > 0;
        },
        5000))
        << "the window no longer repaints";

    // The options menu: the preset bar's first button.
    ASSERT_TRUE(second->click({464 + 10, 104 + 8}));
    EXPECT_TRUE(
        runMessageLoopUntil([] { return optionsMenuItem(captureScreen(), 1, 0.25f).has_value(); }, 5000))
        << "the window no longer answers a click";
}

// A preset recalled by a host that holds a lock of its own through the load
// and takes it again in restartComponent. With a view open, the host's run
// loop carries the plug-in's messages: the notice that the values changed
// comes from that loop on the host's thread once the load has returned, while
// the values are the preset's at once. A notice on its way when its
// controller goes is dropped without touching it; one on its way when the last
// view closes still arrives, from the plug-in's own message thread.
TEST_F(Vst3EditorWindow, APresetRecalledUnderTheHostsLockIsAnnouncedFromTheRunLoopAfterTheLoad)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->setParameterText("Tube In", "12");
    plugin->setParameterText("Tone", "-40");
    const auto state = plugin->saveState();
    const auto tubeIn = plugin->findParameter("Tube In")->getValue();

    juce::String error;
    auto view = PluginView::open(*plugin, error);
    ASSERT_NE(view, nullptr) << error;

    const auto valuesChanged = [](const OwnController& controller)
    {
        for (const auto& notice : controller.getRestartNotices())
            if ((notice.flags & Steinberg::Vst::kParamValuesChanged) != 0)
                return true;
        return false;
    };
    const auto noneHung = [](const OwnController& controller)
    {
        for (const auto& notice : controller.getRestartNotices())
            if (notice.hung)
                return false;
        return true;
    };

    const auto own = plugin->makeOwnController();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->loadStateHoldingHostLock(state));
    EXPECT_NEAR(own->getParameterValue("Tube In").value_or(-1.0), tubeIn, 1e-6);
    EXPECT_TRUE(own->getRestartNotices().empty()) << "a notice before the run loop ran";

    EXPECT_TRUE(runMessageLoopUntil([&] { return valuesChanged(*own); }, 5000));
    EXPECT_TRUE(noneHung(*own));
    for (const auto& notice : own->getRestartNotices())
        EXPECT_EQ(notice.thread, std::this_thread::get_id());
    EXPECT_NEAR(own->getParameterValue("Tube In").value_or(-1.0), tubeIn, 1e-6);

    {
        auto gone = plugin->makeOwnController();
        ASSERT_NE(gone, nullptr);
        ASSERT_TRUE(gone->loadStateHoldingHostLock(state));
        gone.reset();
        runMessageLoopFor(200);
    }

    const auto later = plugin->makeOwnController();
    ASSERT_NE(later, nullptr);
    ASSERT_TRUE(later->loadStateHoldingHostLock(state));
    view.reset();
    EXPECT_TRUE(runMessageLoopUntil([&] { return valuesChanged(*later); }, 5000)) << "the notice was lost";
    EXPECT_TRUE(noneHung(*later));
    for (const auto& notice : later->getRestartNotices())
        EXPECT_NE(notice.thread, std::this_thread::get_id());
}

// The pictures are read once per processor: with them gone from the disk, a
// window opened again shows the same faceplate.
TEST_F(Vst3EditorWindow, OpensAgainWithoutReadingAnyPicture)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("grelvane-bundle-copy", "", false);
    const auto copy = folder.getChildFile(bundle.getFileName());
    ASSERT_TRUE(bundle.copyDirectoryTo(copy));

    {
        const auto plugin = loadPlugin(copy);
        ASSERT_NE(plugin, nullptr);

        auto window = openWindow(*plugin);
        ASSERT_NE(window, nullptr);
        const auto first = captureWhenDrawn(*window);
        ASSERT_TRUE(showsThePictures(first));
        window.reset();

        ASSERT_TRUE(copy.getChildFile("Contents/Resources").deleteRecursively());
        window = openWindow(*plugin);
        ASSERT_NE(window, nullptr);
        const auto second = captureWhenDrawn(*window);
        ASSERT_TRUE(showsThePictures(second));

        // The faceplate's top left and the tone knob: nothing moves there
        // while no audio plays.
        EXPECT_LE(largestDifference(first, second, {0, 0, 120, 60}), 2);
        EXPECT_LE(largestDifference(first, second, {518, 306, 84, 84}), 2);
    }
    folder.deleteRecursively();
}

// Packagers move the binary out of the bundle and leave a link to it there:
// the pictures are found in the bundle the host loaded, and beside the file
// the link leads to when that bundle has none.
TEST_F(Vst3EditorWindow, FindsThePicturesWhenTheBinaryIsALink)
{
    const grelvane::test::LinkedBundle linked(bundle);
    ASSERT_TRUE(linked.made());

    const auto show = [&]
    {
        const auto plugin = loadPlugin(linked.getBundle());
        if (plugin == nullptr)
            return juce::Image();
        const auto window = openWindow(*plugin);
        return window != nullptr ? captureWhenDrawn(*window) : juce::Image();
    };

    EXPECT_TRUE(showsThePictures(show())) << "in the bundle as loaded";
    ASSERT_TRUE(linked.movePicturesOutside());
    EXPECT_TRUE(showsThePictures(show())) << "beside the link's target";
}

// Damaged pictures in the install, a FIFO among them: the window opens all
// the same, without waiting for a writer of the FIFO, and shows just what it
// shows with those files missing, every other picture included; an intact
// install shows the knobs drawn from them. A host built on the framework asks
// first whether there is an editor, which makes the view and so reads the
// pictures.
TEST_F(Vst3EditorWindow, OpensWithDamagedPicturesAsWithoutThem)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("grelvane-bundle-copy", "", false);
    const auto copy = folder.getChildFile(bundle.getFileName());
    ASSERT_TRUE(bundle.copyDirectoryTo(copy));
    const auto resources = copy.getChildFile("Contents/Resources");
    ASSERT_TRUE(grelvane::test::damageKnobPictures(resources));
    std::optional<grelvane::test::PictureFifo> fifo;
    fifo.emplace(resources.getChildFile("Filmstrips/Knob_1_q1.png"), 20000);
    ASSERT_TRUE(fifo->made());

    const auto show = [&](const juce::File& from)
    {
        const auto plugin = loadPlugin(from);
        if (plugin == nullptr)
            return juce::Image();
        EXPECT_TRUE(plugin->getInstance().hasEditor());
        const auto window = openWindow(*plugin);
        return window != nullptr ? captureWhenDrawn(*window) : juce::Image();
    };

    const auto withDamaged = show(copy);
    EXPECT_FALSE(fifo->stopGuard()) << "the window waited for a writer of the FIFO";
    ASSERT_TRUE(showsThePictures(withDamaged));

    fifo.reset();
    ASSERT_TRUE(grelvane::test::deleteUnreadableKnobPictures(resources));
    const auto withMissing = show(copy);
    ASSERT_TRUE(showsThePictures(withMissing));
    grelvane::test::expectSamePictureRows(withDamaged, withMissing);

    // Where those knobs lie, the intact install shows them.
    const auto intact = show(bundle);
    ASSERT_TRUE(showsThePictures(intact));
    grelvane::test::expectKnobsWherePicturesRemoved(intact, withMissing);

    folder.deleteRecursively();
}

// Closing the window while a controller is awaited ends learning: the next
// controller moves the parameter it is mapped to instead of being captured.
TEST_F(Vst3EditorWindow, ClosingWhileLearningEndsIt)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->restoreState(withMidiMappings(
        plugin->saveState(), R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/></MIDI_MAPPINGS>)"));

    auto window = openWindow(*plugin);
    ASSERT_NE(window, nullptr);
    const auto before = captureWhenDrawn(*window);
    ASSERT_TRUE(showsThePictures(before));

    // The options menu: the preset bar's first button, then its item.
    const juce::Point<int> menuButton{464 + 10, 104 + 8};
    ASSERT_TRUE(window->click(menuButton));
    std::optional<juce::Point<int>> item;
    ASSERT_TRUE(runMessageLoopUntil(
        [&]
        {
            // "MIDI Learn..." is the first of the two items between the
            // second and third separators.
            item = optionsMenuItem(captureScreen(), 1, 0.25f);
            return item.has_value();
        },
        5000))
        << "the options menu did not show";
    // A menu takes no click in the first quarter second after it opens.
    runMessageLoopFor(300);
    ASSERT_TRUE(clickOnScreen(*item));

    // The learn veil dims the window.
    ASSERT_TRUE(runMessageLoopUntil(
        [&]
        {
            const auto shown = window->capture();
            return shown.isValid() && meanBrightness(shown, {0, 400, 1120, 230}) <
                                          0.5 * meanBrightness(before, {0, 400, 1120, 230});
        },
        5000))
        << "learning did not start";

    window.reset();

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 127), 0);
    juce::AudioBuffer<float> block(2, 256);
    block.clear();
    plugin->process(block, midi);
    EXPECT_TRUE(runMessageLoopUntil(
        [&]
        {
            block.clear();
            plugin->process(block);
            return shownValue(*plugin, "Tube In") == 24.0;
        },
        5000));
}

// Fifty times open and closed while the audio thread plays and automates the
// parameters the window listens to, some changes still on their way at each
// close: nothing reaches a window that is gone (the sanitizer builds watch).
TEST_F(Vst3EditorWindow, OpensAndClosesFiftyTimesWhileTheAudioThreadIsAutomated)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);

    std::vector<juce::AudioProcessorParameter*> automated;
    for (const auto* module : moduleNames)
        for (const auto* suffix : {" Band Low", " Band High", " Type", " Mix", " In"})
        {
            auto* p = plugin->findParameter(juce::String(module) + suffix);
            ASSERT_NE(p, nullptr) << module << suffix;
            automated.push_back(p);
        }

    juce::AudioBuffer<float> signal(2, 48000);
    juce::Random random(5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample(ch, i, 0.8f * (2.0f * random.nextFloat() - 1.0f));

    LivePlayback playback(*plugin, signal, 48000.0, 256,
                          [&automated](int block)
                          {
                              for (int i = 0; i < 3; ++i)
                              {
                                  const auto n = static_cast<std::size_t>(block * 3 + i) % automated.size();
                                  automated[n]->setValueNotifyingHost(
                                      static_cast<float>((block * 7 + i * 13) % 100) / 100.0f);
                              }
                          });
    playback.start();

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        auto window = openWindow(*plugin);
        ASSERT_NE(window, nullptr);
        const int start = playback.getBlocksPlayed();
        EXPECT_TRUE(runMessageLoopUntil([&] { return playback.getBlocksPlayed() >= start + 4; }, 5000));
        if (round % 10 == 0)
            runMessageLoopFor(100); // a few of the window's ticks

        // Changed on the message thread just before the window closes.
        automated[static_cast<std::size_t>(round) % automated.size()]->setValueNotifyingHost(0.5f);
        window.reset();
    }

    playback.stop();
    EXPECT_GT(playback.getBlocksPlayed(), 200);
}
