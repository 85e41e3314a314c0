// GrelvaneAAX's editor in a real window of our AAX host on the X display (a
// virtual one in the test runs).
#include "AaxBundleSupport.h"
#include "support/Captures.h"
#include "support/DamagedPictures.h"
#include "support/LinkedBundle.h"
#include "support/TemporaryHome.h"
#include "tools/host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace grelvane::aaxhost;
using namespace grelvane::aaxhost::test;
using grelvane::test::litShare;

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
// shows with those files missing, every other picture included.
TEST(AaxWindow, OpensWithDamagedPicturesAsWithoutThem)
{
    const juce::File bundle{GRELVANE_AAX_BUNDLE};
    const auto folder = grelvane::test::makeTemporaryFolder("grelvane-aax-copy-");
    const auto copy = folder.getChildFile(bundle.getFileName());
    ASSERT_TRUE(bundle.copyDirectoryTo(copy));
    const auto resources = copy.getChildFile("Contents/Resources");
    ASSERT_TRUE(grelvane::test::damageKnobPictures(resources));
    std::optional<grelvane::test::PictureFifo> fifo;
    fifo.emplace(resources.getChildFile("Filmstrips/Knob_1_q1.png"), 20000);
    ASSERT_TRUE(fifo->made());

    const auto show = [&]
    {
        std::string error;
        const auto module = AaxModule::load(copy.getFullPathName().toStdString(), error);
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

    const auto withDamaged = show();
    EXPECT_FALSE(fifo->stopGuard()) << "the editor waited for a writer of the FIFO";
    ASSERT_GT(litShare(withDamaged), 0.5);

    fifo.reset();
    ASSERT_TRUE(grelvane::test::deleteUnreadableKnobPictures(resources));
    const auto withMissing = show();
    ASSERT_GT(litShare(withMissing), 0.5);
    grelvane::test::expectSamePictureRows(withDamaged, withMissing);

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

// A host may size the plug-in's window itself, past the editor's limits (a
// maximised window on a large screen), without asking first. The plug-in's
// window keeps the largest size the limits allow within the one given, with
// the editor drawn whole at that size, so that it and the image it paints
// through are never larger than 1920 x 1080; the host is asked for that size
// once, and not again when it insists.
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
        const auto asked = sizeRequests().size();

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

        // The editor fills it: the faceplate lights most of it.
        EXPECT_TRUE(eventually(
            [&]
            {
                const juce::Image shown = window->capture();
                return shown.getBounds().contains(c.kept) && litShare(shown, c.kept) > 0.5;
            },
            5000));

        // The host insists: the window keeps its size, nothing more is asked.
        ASSERT_TRUE(window->forceSize(c.width, c.height));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(keepsSize(c.kept)) << window->pluginWindowSize().toString();
        EXPECT_EQ(sizeRequests().size(), asked + 1);
    }
}
