// GrelvaneAAX's editor in a real window of our AAX host on the X display (a
// virtual one in the test runs).
#include "AaxBundleSupport.h"
#include "processor/KSGrelvaneAudioProcessor.h"
#include "support/Captures.h"
#include "support/DamagedPictures.h"
#include "support/LinkedBundle.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/ScreenAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace grelvane::aaxhost;
using namespace grelvane::aaxhost::test;
using grelvane::test::largestDifference;
using grelvane::test::litShare;
using grelvane::test::stillParts;

namespace juce
{
// Rectangles in the tests' messages.
inline void PrintTo(const Rectangle<int>& r, std::ostream* out)
{
    *out << r.toString();
}
} // namespace juce

TEST(AaxWindow, TheEditorShowsInTheHostsWindowAndGoesWithIt)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    {
        const auto instance = makeInstance(*module);
        ASSERT_NE(instance, nullptr);
        {
            juce::String message;
            const auto window = HostWindow::open(*instance, message);
            ASSERT_NE(window, nullptr) << message;
            EXPECT_EQ(module->liveObjects(), 2);

            // The plug-in's window, a child of the host's, paints over the
            // host's black within a bounded wait.
            ASSERT_TRUE(window->waitUntilShown(20000));
            AAX_ViewSize size{};
            ASSERT_TRUE(window->editor().querySize(size));
            const juce::Image shown = window->capture();
            ASSERT_TRUE(shown.isValid());
            EXPECT_EQ(shown.getWidth(), juce::roundToInt(size.horizontal));
            EXPECT_EQ(shown.getHeight(), juce::roundToInt(size.vertical));

            // The GUI asked for the native window and placed itself in it.
            const auto calls = instance->host().callsTo("ViewContainer");
            EXPECT_NE(std::find(calls.begin(), calls.end(), "ViewContainer#1.1()"), calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "ViewContainer#1.2()"), calls.end());

            EXPECT_EQ(window->editor().gui()->SetParameterHighlight("tone", true, 2), AAX_SUCCESS);
        }
        // Closed: the GUI object is gone, the effect is still there.
        EXPECT_EQ(module->liveObjects(), 1);
    }
    EXPECT_EQ(module->liveObjects(), 0);
}

TEST(AaxWindow, AWindowReopenedBeforeTheFirstClosesShowsTheEditor)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    {
        const auto instance = makeInstance(*module);
        ASSERT_NE(instance, nullptr);
        juce::String message;
        auto first = HostWindow::open(*instance, message);
        ASSERT_NE(first, nullptr) << message;
        ASSERT_TRUE(first->waitUntilShown(20000));

        // The second window's GUI object takes the editor; the first one's
        // is left empty and goes without touching it.
        const auto second = HostWindow::open(*instance, message);
        ASSERT_NE(second, nullptr) << message;
        AAX_ViewSize size{};
        EXPECT_FALSE(first->editor().querySize(size));
        first.reset();
        ASSERT_TRUE(second->waitUntilShown(20000));
        ASSERT_TRUE(second->editor().querySize(size));
        const juce::Image shown = second->capture();
        EXPECT_EQ(shown.getWidth(), juce::roundToInt(size.horizontal));
        EXPECT_EQ(second->editor().gui()->SetParameterHighlight("tone", true, 2), AAX_SUCCESS);
        EXPECT_EQ(module->liveObjects(), 2);
    }
    EXPECT_EQ(module->liveObjects(), 0);
}

// Damaged pictures in the install, a FIFO among them: the editor opens all
// the same, without waiting for a writer of the FIFO, and shows just what it
// shows with those files missing, every other picture included; an intact
// install shows the knobs drawn from them.
TEST(AaxWindow, OpensWithDamagedPicturesAsWithoutThem)
{
    const juce::File installed{GRELVANE_AAX_BUNDLE};
    const auto folder = grelvane::test::makeTemporaryFolder("grelvane-aax-copy-");
    const auto copy = folder.getChildFile(installed.getFileName());
    ASSERT_TRUE(installed.copyDirectoryTo(copy));
    const auto resources = copy.getChildFile("Contents/Resources");
    ASSERT_TRUE(grelvane::test::damageKnobPictures(resources));
    std::optional<grelvane::test::PictureFifo> fifo;
    fifo.emplace(resources.getChildFile("Filmstrips/Knob_1_q1.png"), 20000);
    ASSERT_TRUE(fifo->made());

    const auto show = [&](const juce::File& from)
    {
        std::string error;
        const auto module = AaxModule::load(from.getFullPathName().toStdString(), error);
        EXPECT_NE(module, nullptr) << error;
        if (module == nullptr)
            return juce::Image();
        const auto instance = AaxInstance::create(*module, 48000.0, 2, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance == nullptr)
            return juce::Image();
        juce::String message;
        const auto window = HostWindow::open(*instance, message);
        EXPECT_NE(window, nullptr) << message;
        if (window == nullptr || !window->waitUntilShown(20000))
            return juce::Image();

        // The faceplate lights most of a window that has painted.
        juce::Image shown;
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (juce::Time::getMillisecondCounter() < deadline && litShare(shown = window->capture()) < 0.5)
            juce::Thread::sleep(20);
        return shown;
    };

    const auto withDamaged = show(copy);
    EXPECT_FALSE(fifo->stopGuard()) << "the editor waited for a writer of the FIFO";
    ASSERT_GT(litShare(withDamaged), 0.5);

    fifo.reset();
    ASSERT_TRUE(grelvane::test::deleteUnreadableKnobPictures(resources));
    const auto withMissing = show(copy);
    ASSERT_GT(litShare(withMissing), 0.5);
    grelvane::test::expectSamePictureRows(withDamaged, withMissing);

    // Where those knobs lie, the intact install shows them.
    const auto intact = show(installed);
    ASSERT_GT(litShare(intact), 0.5);
    grelvane::test::expectKnobsWherePicturesRemoved(intact, withMissing);

    folder.deleteRecursively();
}

// Packagers move the binary out of the bundle and leave a link to it there:
// the pictures are found in the bundle the host loaded, and beside the file
// the link leads to when that bundle has none.
TEST(AaxWindow, FindsThePicturesWhenTheBinaryIsALink)
{
    const grelvane::test::LinkedBundle linked(juce::File(GRELVANE_AAX_BUNDLE));
    ASSERT_TRUE(linked.made());

    const auto show = [&]
    {
        std::string error;
        const auto module = AaxModule::load(linked.getBundle().getFullPathName().toStdString(), error);
        EXPECT_NE(module, nullptr) << error;
        if (module == nullptr)
            return 0.0;
        const auto instance = AaxInstance::create(*module, 48000.0, 2, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance == nullptr)
            return 0.0;
        juce::String message;
        const auto window = HostWindow::open(*instance, message);
        EXPECT_NE(window, nullptr) << message;
        if (window == nullptr || !window->waitUntilShown(20000))
            return 0.0;

        // The faceplate lights most of a window that has painted.
        double lit = 0.0;
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (juce::Time::getMillisecondCounter() < deadline && (lit = litShare(window->capture())) < 0.5)
            juce::Thread::sleep(20);
        return lit;
    };

    EXPECT_GT(show(), 0.5) << "in the bundle as loaded";
    ASSERT_TRUE(linked.movePicturesOutside());
    EXPECT_GT(show(), 0.5) << "beside the link's target";
}

TEST(AaxWindow, TheHostIsToldTheEditorsSizeWhenItOpensAndWhenTheUserResizesIt)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    juce::String message;
    const auto window = HostWindow::open(*instance, message);
    ASSERT_NE(window, nullptr) << message;
    ASSERT_TRUE(window->waitUntilShown(20000));

    // In the host's units, vertical first: the size of the plug-in's window
    // as the screen shows it.
    const auto expectReported = [&](juce::Rectangle<int> shown)
    {
        AAX_ViewSize size{};
        ASSERT_TRUE(window->editor().querySize(size));
        EXPECT_EQ(size.vertical, static_cast<float>(shown.getHeight()));
        EXPECT_EQ(size.horizontal, static_cast<float>(shown.getWidth()));
    };
    const juce::Rectangle<int> opened = window->pluginWindowSize();
    EXPECT_EQ(opened, juce::Rectangle<int>(1120, 630));
    expectReported(opened);

    // The user drags the editor's corner up and left: the GUI asks the host's
    // view for the editor's new size and reports it from then on.
    ASSERT_TRUE(window->drag({opened.getWidth() - 5, opened.getHeight() - 5},
                             {opened.getWidth() - 205, opened.getHeight() - 105}));
    juce::Rectangle<int> resized = opened;
    for (const auto deadline = juce::Time::getMillisecondCounter() + 5000;
         resized == opened && juce::Time::getMillisecondCounter() < deadline;
         resized = window->pluginWindowSize())
        juce::Thread::sleep(20);
    ASSERT_NE(resized, opened);
    EXPECT_FALSE(resized.isEmpty());
    expectReported(resized);
    std::vector<std::string> sizeRequests;
    for (const std::string& call : instance->host().callsTo("ViewContainer"))
        if (call.find(".4(") != std::string::npos)
            sizeRequests.push_back(call);
    ASSERT_FALSE(sizeRequests.empty());
    EXPECT_EQ(sizeRequests.back(), "ViewContainer#1.4(" + std::to_string(resized.getHeight()) + " x " +
                                       std::to_string(resized.getWidth()) + ")");
}

namespace
{
// What the host's window shows once the plug-in's window in it has the size
// given and the faceplate drawn there stands still (the module screens'
// curves scroll on their own).
juce::Image captureWhenSettled(const HostWindow& window, juce::Rectangle<int> drawn)
{
    juce::Image shown, before;
    eventually(
        [&]
        {
            grelvane::host::dispatchPendingMessages();
            before = shown;
            shown = window.capture();
            if (!shown.getBounds().contains(drawn) || before.getBounds() != shown.getBounds() ||
                window.pluginWindowSize() != drawn.withZeroOrigin() || litShare(shown, drawn) <= 0.5)
                return false;
            for (const auto& part : stillParts(drawn))
                if (largestDifference(before, shown, part) != 0)
                    return false;
            return true;
        },
        5000);
    return shown;
}

// The faceplate the editor draws at rest, at the defaults and on the bundle's
// pictures, at any size: editors of this process's own, drawn off screen.
class Faceplates
{
public:
    Faceplates()
    {
        processor.prepareToPlay(48000.0, 512);
        processor.images.loadFromFolder(juce::File(bundle).getChildFile("Contents/Resources"));
    }

    juce::Image at(juce::Rectangle<int> size)
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        editor->setSize(size.getWidth(), size.getHeight());
        grelvane::test::runMessageLoopFor(100); // its first refresh
        return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    }

    // Expects the window to show the faceplate laid out and drawn whole at
    // the size its plug-in's window has, not the layout of an earlier size.
    void expectShownBy(const HostWindow& window, juce::Rectangle<int> size)
    {
        const juce::Image shown = captureWhenSettled(window, size);
        const juce::Image expected = at(size);
        ASSERT_GT(litShare(expected), 0.5);
        ASSERT_TRUE(shown.getBounds().contains(size));
        for (const auto& part : stillParts(size))
            EXPECT_LE(largestDifference(shown, expected, part), 2) << part.toString();
    }

private:
    KSGrelvaneAudioProcessor processor;
};
} // namespace

// A host may size the plug-in's window itself, past the editor's limits (a
// maximised window on a large screen), without asking first. The plug-in's
// window keeps the largest size the limits allow within the one given, with
// the editor drawn whole at that size, so that it and the image it paints
// through are never larger than 1920 x 1080; the host is asked for that size
// once, and not again when it insists, until it has chosen a size within the
// limits of its own.
TEST(AaxWindow, AWindowSizedPastTheLimitsKeepsTheLargestAllowedAndAsksOnce)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);
    juce::String message;
    const auto window = HostWindow::open(*instance, message);
    ASSERT_NE(window, nullptr) << message;
    ASSERT_TRUE(window->waitUntilShown(20000));

    const auto sizeRequests = [&]
    {
        std::vector<std::string> requests;
        for (const std::string& call : instance->host().callsTo("ViewContainer"))
            if (call.find(".4(") != std::string::npos)
                requests.push_back(call);
        return requests;
    };
    // The plug-in handles the host's sizes on its own message thread.
    const auto keepsSize = [&](juce::Rectangle<int> kept)
    {
        return eventually(
            [&]
            {
                grelvane::host::dispatchPendingMessages();
                return window->pluginWindowSize() == kept;
            },
            10000);
    };

    Faceplates faceplates;
    struct Case
    {
        int width, height; // given
        juce::Rectangle<int> kept;
    };
    const Case cases[] = {
        {2400, 1350, {1920, 1080}},
        {1174, 1310, {1174, 660}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "given " << c.width << " x " << c.height);

        // A size of the host's own within the limits: the editor takes it and
        // nothing is asked; it ends an earlier insisting.
        const auto asked = sizeRequests().size();
        ASSERT_TRUE(window->forceSize(1120, 630));
        ASSERT_TRUE(eventually(
            [&]
            {
                AAX_ViewSize size{};
                return window->editor().querySize(size) && size.horizontal == 1120.0f &&
                       size.vertical == 630.0f;
            },
            5000));
        ASSERT_TRUE(keepsSize({1120, 630})) << window->pluginWindowSize().toString();
        ASSERT_EQ(sizeRequests().size(), asked);
        faceplates.expectShownBy(*window, {1120, 630});

        ASSERT_TRUE(window->forceSize(c.width, c.height));
        ASSERT_TRUE(keepsSize(c.kept)) << window->pluginWindowSize().toString();
        const auto requests = sizeRequests();
        ASSERT_EQ(requests.size(), asked + 1);
        EXPECT_EQ(requests.back(), "ViewContainer#1.4(" + std::to_string(c.kept.getHeight()) + " x " +
                                       std::to_string(c.kept.getWidth()) + ")");
        AAX_ViewSize size{};
        ASSERT_TRUE(window->editor().querySize(size));
        EXPECT_EQ(size.horizontal, static_cast<float>(c.kept.getWidth()));
        EXPECT_EQ(size.vertical, static_cast<float>(c.kept.getHeight()));

        // The editor fills it, laid out and drawn whole at that size.
        faceplates.expectShownBy(*window, c.kept);

        // The host insists: the window keeps its size, nothing more is asked.
        ASSERT_TRUE(window->forceSize(c.width, c.height));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(keepsSize(c.kept)) << window->pluginWindowSize().toString();
        EXPECT_EQ(sizeRequests().size(), asked + 1);
    }
}

namespace
{
using Answer = std::function<juce::Rectangle<int>(juce::Rectangle<int>)>;

// A host that keeps its window maximised: it answers each request of the
// plug-in's window with a size of its own (answerFor the size asked), either
// from inside the request (the window resized before the request returns) or
// at the next turn of its event loop, and maximises the window again a few
// turns later. The requests come on the plug-in's own thread.
class InsistingHost
{
public:
    InsistingHost(HostWindow& windowIn, juce::Rectangle<int> maximisedIn, Answer answerForIn, bool insideIn)
        : window(windowIn)
        , maximised(maximisedIn)
        , answerFor(std::move(answerForIn))
        , inside(insideIn)
    {
        window.editor().view()->onSetViewSize([this](const AAX_ViewSize& size) { asked(size); });
    }
    ~InsistingHost()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            closing = true;
        }
        answered.notify_all();
        window.editor().view()->onSetViewSize({});
    }

    // Maximises the window and runs the host's loop for some turns; the
    // sizes asked meanwhile.
    std::vector<juce::Rectangle<int>> run(int turns)
    {
        window.forceSize(maximised.getWidth(), maximised.getHeight());
        int maximiseAt = -1;
        for (int turn = 0; turn < turns; ++turn)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            grelvane::host::dispatchPendingMessages();
            std::vector<juce::Rectangle<int>> answering;
            {
                const std::lock_guard<std::mutex> hold(lock);
                answering.assign(requests.begin() + static_cast<std::ptrdiff_t>(answeredCount),
                                 requests.end());
            }
            for (const auto& size : answering)
            {
                const auto answer = answerFor(size);
                grelvane::host::screen::resizeChild(window.nativeWindow(), answer.getWidth(),
                                                    answer.getHeight());
                maximiseAt = turn + 3;
            }
            {
                const std::lock_guard<std::mutex> hold(lock);
                answeredCount += answering.size();
            }
            answered.notify_all();
            if (turn == maximiseAt)
                window.forceSize(maximised.getWidth(), maximised.getHeight());
        }
        const std::lock_guard<std::mutex> hold(lock);
        return requests;
    }

private:
    void asked(const AAX_ViewSize& size)
    {
        std::unique_lock<std::mutex> hold(lock);
        requests.emplace_back(juce::roundToInt(size.horizontal), juce::roundToInt(size.vertical));
        const std::size_t count = requests.size();
        if (inside) // bounded: a host that has stopped turning is no reason to hang
            answered.wait_for(hold, std::chrono::seconds(5),
                              [this, count] { return closing || answeredCount >= count; });
    }

    HostWindow& window;
    const juce::Rectangle<int> maximised;
    const Answer answerFor;
    const bool inside;
    std::mutex lock;
    std::condition_variable answered;
    std::vector<juce::Rectangle<int>> requests;
    std::size_t answeredCount = 0;
    bool closing = false;
};
} // namespace

// A host that keeps its window maximised may answer the plug-in's request
// with a size of its own (its rounding of the size asked, or a smaller one it
// allows) and maximise the window again a few turns of its loop later, for as
// long as it is asked. The plug-in asks once, whether the host answers from
// inside the request or later, and asks nothing for a size the host itself
// chose within the limits; past them again, it keeps the largest they allow.
TEST(AaxWindow, AHostAnsweringWithASizeOfItsOwnAndMaximisingAgainIsAskedOnce)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module);
    ASSERT_NE(instance, nullptr);

    const Answer pixelOver = [](juce::Rectangle<int> asked)
    { return asked.withSize(asked.getWidth() + 1, asked.getHeight() + 1); };
    const Answer pixelUnder = [](juce::Rectangle<int> asked)
    { return asked.withSize(asked.getWidth() - 1, asked.getHeight() - 1); };
    const Answer smaller = [](juce::Rectangle<int>) { return juce::Rectangle<int>(1600, 900); };
    struct Case
    {
        const char* answer;
        Answer answerFor;
        bool inside;
    };
    const Case cases[] = {
        {"its rounding up, from inside the request", pixelOver, true},
        {"its rounding down, from its event loop", pixelUnder, false},
        {"1600 x 900, from its event loop", smaller, false},
    };
    const juce::Rectangle<int> largest{1920, 1080};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "answered with " << c.answer);
        juce::String message;
        const auto window = HostWindow::open(*instance, message);
        ASSERT_NE(window, nullptr) << message;
        ASSERT_TRUE(window->waitUntilShown(20000));
        const auto keepsSize = [&](juce::Rectangle<int> kept)
        {
            return eventually(
                [&]
                {
                    grelvane::host::dispatchPendingMessages();
                    return window->pluginWindowSize() == kept;
                },
                5000);
        };

        // A size the host chooses within the limits: the editor takes it, the
        // host is asked nothing.
        const auto requestsBefore = instance->host().callsTo("ViewContainer");
        ASSERT_TRUE(window->forceSize(1600, 900));
        EXPECT_TRUE(eventually(
            [&]
            {
                AAX_ViewSize size{};
                return window->editor().querySize(size) && size.horizontal == 1600.0f &&
                       size.vertical == 900.0f;
            },
            5000));
        EXPECT_TRUE(keepsSize({1600, 900})) << window->pluginWindowSize().toString();
        EXPECT_EQ(instance->host().callsTo("ViewContainer"), requestsBefore);

        InsistingHost host(*window, {3840, 2160}, c.answerFor, c.inside);
        const auto asked = host.run(30);
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.empty() ? juce::Rectangle<int>() : asked.front(), largest);
        EXPECT_TRUE(keepsSize(largest)) << window->pluginWindowSize().toString();
    }
}
