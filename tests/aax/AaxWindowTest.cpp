// GrelvaneAAX's editor in a real window of our AAX host on the X display (a
// virtual one in the test runs).
#include "support/DamagedPictures.h"
#include "support/TemporaryHome.h"
#include "tools/aaxhost/AaxSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace grelvane::aaxhost;

TEST(AaxWindow, TheEditorShowsInTheHostsWindowAndGoesWithIt)
{
    std::string error;
    auto module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    {
        auto instance = AaxInstance::create(*module, 48000.0, 2, error);
        ASSERT_NE(instance, nullptr) << error;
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
    std::string error;
    auto module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    {
        auto instance = AaxInstance::create(*module, 48000.0, 2, error);
        ASSERT_NE(instance, nullptr) << error;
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

namespace
{
// The share of a capture's pixels that are not near black.
double litShare(const juce::Image& image)
{
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt(x, y).getPerceivedBrightness() > 0.08f ? 1 : 0;
    return static_cast<double>(lit) / static_cast<double>(std::max(1, image.getWidth() * image.getHeight()));
}

// The largest difference of any colour channel between two captures in an area.
int largestDifference(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            largest = std::max({largest, std::abs(p.getRed() - q.getRed()),
                                std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
        }
    return largest;
}
} // namespace

// Damaged pictures in the install: the editor opens all the same and shows
// just what it shows with those files missing, every other picture included.
TEST(AaxWindow, OpensWithDamagedPicturesAsWithoutThem)
{
    const juce::File bundle{GRELVANE_AAX_BUNDLE};
    const auto folder = grelvane::test::makeTemporaryFolder("grelvane-aax-copy-");
    const auto copy = folder.getChildFile(bundle.getFileName());
    ASSERT_TRUE(bundle.copyDirectoryTo(copy));
    const auto filmstrips = copy.getChildFile("Contents/Resources/Filmstrips");

    // Each the quarter its knob shows at the defaults.
    using grelvane::test::PictureDamage;
    const std::pair<PictureDamage, const char*> damaged[] = {
        {PictureDamage::badChecksum, "Knob_Tone_q3.png"},
        {PictureDamage::truncated, "Knob_LowCut_q1.png"},
        {PictureDamage::badFilter, "Knob_HighCut_q4.png"},
        {PictureDamage::wrongSize, "Knob_Oversample_q3.png"},
    };
    for (const auto& [damage, name] : damaged)
        ASSERT_TRUE(grelvane::test::damagePicture(filmstrips.getChildFile(name), damage)) << name;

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
    ASSERT_GT(litShare(withDamaged), 0.5);

    for (const auto& [damage, name] : damaged)
        if (damage != PictureDamage::wrongSize)
        {
            ASSERT_TRUE(filmstrips.getChildFile(name).deleteFile());
        }
    const auto withMissing = show();
    ASSERT_GT(litShare(withMissing), 0.5);
    ASSERT_EQ(withDamaged.getBounds(), withMissing.getBounds());
    // The rows of pictures between the module screens, whose curves move on
    // their own (design units, 1080 high).
    const int width = withDamaged.getWidth();
    const int height = withDamaged.getHeight();
    for (const auto& [top, bottom] : {std::pair{190, 425}, std::pair{540, 740}, std::pair{845, 1080}})
    {
        const juce::Rectangle<int> band{0, top * height / 1080, width, (bottom - top) * height / 1080};
        EXPECT_LE(largestDifference(withDamaged, withMissing, band), 2) << "rows from " << top;
    }

    folder.deleteRecursively();
}

TEST(AaxWindow, TheHostIsToldTheEditorsSizeWhenItOpensAndWhenTheUserResizesIt)
{
    std::string error;
    auto module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    auto instance = AaxInstance::create(*module, 48000.0, 2, error);
    ASSERT_NE(instance, nullptr) << error;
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
