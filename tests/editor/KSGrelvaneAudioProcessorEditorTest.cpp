#include "tests/editor/WindowTestSupport.h"

#include "editor/BandRule.h"
#include "engine/WaveshaperModels.h"
#include "processor/ParameterIDs.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/TestPictures.h"
#include "tests/midilearn/MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace grelvane;
using namespace grelvane::test;
using Shown = EditorWindow::Shown;
using Rect = juce::Rectangle<int>;

namespace
{
void setPlainOnAnotherThread(KSGrelvaneAudioProcessor& p, const juce::String& id, float plain)
{
    std::thread host([&] { setPlain(p, id, plain); });
    host.join();
}

juce::Rectangle<float> rf(float x, float y, float w, float h)
{
    return {x, y, w, h};
}

// Pages of memory that nothing may read or write once sealed. Whatever touches
// them then faults, in every build, with a message that says so.
class SealableMemory
{
public:
    explicit SealableMemory(std::size_t bytes)
        : size(bytes)
        , base(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (base == MAP_FAILED)
            throw std::runtime_error("no memory to seal");
    }

    ~SealableMemory()
    {
        if (sealed != nullptr)
            sigaction(SIGSEGV, &previous, nullptr);
        sealed = nullptr;
        munmap(base, size);
    }

    void* get() const noexcept { return base; }

    void seal()
    {
        sealed = this;
        struct sigaction onFault = {};
        onFault.sa_sigaction = reportTouch;
        onFault.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &onFault, &previous);
        mprotect(base, size, PROT_NONE);
    }

private:
    // Says what happened, then lets the fault take its usual course.
    static void reportTouch(int, siginfo_t* info, void*)
    {
        const auto* at = static_cast<const char*>(info->si_addr);
        const auto* start = static_cast<const char*>(sealed->base);
        if (at >= start && at < start + sealed->size)
        {
            static const char message[] = "\nFAILED: a call reached the window after it had closed\n";
            [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof(message) - 1);
        }
        sigaction(SIGSEGV, &sealed->previous, nullptr);
    }

    static inline SealableMemory* sealed = nullptr;
    std::size_t size;
    void* base;
    struct sigaction previous = {};
};
} // namespace

// Every child at every size the window takes: scaled and rounded per value,
// the band sliders widened by their pad, the overlay over everything.
TEST(Editor, LaysOutEveryChildAtTheWindowSize)
{
    EditorWindow w;
    auto& e = *w;

    struct Case
    {
        int width, height;
        Rect knob0, taskbar, spectrum, band0, typeBox0, tone;
        float labelFont;
    };
    const Case cases[] = {
        {1920,
         1080,
         {255, 247, 75, 69},
         {796, 179, 328, 29},
         {735, 470, 450, 48},
         {302, 185, 250, 27},
         {379, 90, 202, 21},
         {888, 525, 144, 144},
         12.5f},
        {1120,
         630,
         {149, 144, 44, 40},
         {464, 104, 191, 17},
         {429, 274, 262, 28},
         {176, 108, 146, 16},
         {221, 53, 118, 12},
         {518, 306, 84, 84},
         7.2916665f},
        {960,
         540,
         {128, 124, 38, 34},
         {398, 90, 164, 14},
         {368, 235, 225, 24},
         {151, 92, 125, 14},
         {189, 45, 101, 11},
         {444, 262, 72, 72},
         7.0f},
        {768,
         432,
         {102, 99, 30, 28},
         {318, 72, 131, 12},
         {294, 188, 180, 19},
         {121, 74, 100, 10},
         {151, 36, 81, 9},
         {355, 210, 58, 58},
         7.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        e.setSize(c.width, c.height);
        EXPECT_EQ(e.getKnob(0).getBounds(), c.knob0);
        EXPECT_EQ(e.getKnob(19).getBounds(), c.tone);
        EXPECT_EQ(e.getTaskbar().getBounds(), c.taskbar);
        EXPECT_EQ(e.getMagnitudeDisplay()->getBounds(), c.spectrum);
        EXPECT_EQ(e.getBandSlider(0).getBounds(), c.band0);
        EXPECT_EQ(e.getTypeBox(0).getBounds(), c.typeBox0);
        EXPECT_FLOAT_EQ(e.getKnobLabel(0).getFont().getHeight(), c.labelFont);
        EXPECT_FLOAT_EQ(e.getBandLabel(5, 1).getFont().getHeight(), c.labelFont);

        // The renderer draws the pictures where the invisible controls lie.
        const float sx = static_cast<float>(c.width) / 1920.0f;
        const float sy = static_cast<float>(c.height) / 1080.0f;
        EXPECT_EQ(e.getRenderer().knobRects[0], rf(255 * sx, 247 * sy, 75 * sx, 69 * sy));
        EXPECT_EQ(e.getScaledBackground().isValid() ? e.getScaledBackground().getBounds() : Rect(),
                  e.getScaledBackground().isValid() ? Rect(0, 0, c.width, c.height) : Rect());
    }

    // At the design size every knob and label sits exactly on its design rectangle.
    e.setSize(1920, 1080);
    for (int i = 0; i < numLayoutKnobs; ++i)
    {
        EXPECT_EQ(e.getKnob(i).getBounds().toFloat(), e.getLayoutEntry(i).knobBounds) << i;
        EXPECT_EQ(e.getKnobLabel(i).getBounds().toFloat(), e.getLayoutEntry(i).labelBounds) << i;
    }
    EXPECT_EQ(e.getModuleScreen(3).getBounds(), Rect(1318, 83, 349, 101));
    EXPECT_EQ(e.getBandLabel(0, 0).getBounds(), Rect(265, 165, 120, 17));
    EXPECT_EQ(e.getBandLabel(0, 1).getBounds(), Rect(470, 165, 120, 17));

    // No control is bound to "focus".
    for (int i = 0; i < numLayoutKnobs; ++i)
        EXPECT_NE(e.getLayoutEntry(i).paramID, focusID);
}

TEST(Editor, OpensAt1120x630AndResizesAt16to9WithinItsLimits)
{
    EditorWindow w;
    auto& e = *w;
    EXPECT_EQ(e.getWidth(), 1120);
    EXPECT_EQ(e.getHeight(), 630);
    EXPECT_TRUE(e.isResizable());

    auto* constrainer = e.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getFixedAspectRatio(), 16.0 / 9.0);
    EXPECT_EQ(constrainer->getMinimumWidth(), 768);
    EXPECT_EQ(constrainer->getMinimumHeight(), 432);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1080);

    e.setBoundsConstrained({0, 0, 3000, 2000});
    EXPECT_EQ(e.getBounds().getWidth(), 1920);
    EXPECT_EQ(e.getBounds().getHeight(), 1080);
    e.setBoundsConstrained({0, 0, 300, 300});
    EXPECT_EQ(e.getWidth(), 768);
    EXPECT_EQ(e.getHeight(), 432);

    bool hasCorner = false;
    for (auto* child : e.getChildren())
        hasCorner = hasCorner || dynamic_cast<juce::ResizableCornerComponent*>(child) != nullptr;
    EXPECT_TRUE(hasCorner);
}

namespace
{
// Where everything the window shows lies: its children but the corner
// resizer, and the renderer's pictures.
struct Placement
{
    std::vector<Rect> children;
    std::vector<juce::Rectangle<float>> pictures;
};

Placement placementOf(KSGrelvaneAudioProcessorEditor& e)
{
    Placement p;
    for (auto* child : e.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*>(child) == nullptr)
            p.children.push_back(child->getBounds());

    const auto& r = e.getRenderer();
    const auto add = [&](const auto& rects)
    { p.pictures.insert(p.pictures.end(), rects.begin(), rects.end()); };
    add(r.knobRects);
    add(r.specialKnobRects);
    add(r.sliderRects);
    add(r.knobShadowRects);
    add(r.sliderShadowRects);
    p.pictures.insert(p.pictures.end(), {r.ledRect, r.glowRect, r.fullRect});
    return p;
}

// The largest difference of a colour channel between part, but for an area of
// it, and whole where part lies at `at`.
int largestDifference(const juce::Image& whole, juce::Point<int> at, const juce::Image& part, Rect except)
{
    const juce::Image::BitmapData a(whole, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(part, juce::Image::BitmapData::readOnly);
    int largest = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (!except.contains(x, y))
            {
                const auto p = a.getPixelColour(at.x + x, at.y + y);
                const auto q = b.getPixelColour(x, y);
                largest = std::max({largest, std::abs(p.getAlpha() - q.getAlpha()),
                                    std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                    std::abs(p.getBlue() - q.getBlue())});
            }
    return largest;
}

const juce::Component& cornerResizer(KSGrelvaneAudioProcessorEditor& e)
{
    return *e.getChildren().getLast(); // the framework keeps it on top
}

// The pixels outside the given areas that are not opaque black.
int pixelsOtherThanBlack(const juce::Image& image, std::initializer_list<Rect> except)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    int other = 0;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (std::none_of(except.begin(), except.end(), [&](const Rect& r) { return r.contains(x, y); }))
                other += data.getPixelColour(x, y) != juce::Colours::black ? 1 : 0;
    return other;
}

Placement moved(Placement p, juce::Point<int> by)
{
    for (auto& child : p.children)
        child += by;
    return p;
}
} // namespace

// A host may force a size on the window past its limits or in another shape
// (a maximised plug-in window on a large screen): the window then shows what
// it shows at the largest 16:9 size within both that size and 1920 x 1080,
// centred on black. The pictures are never resampled larger than that.
TEST(Editor, DrawsAtMost1920x1080At16to9WhateverSizeAHostForces)
{
    const auto folder = makeTemporaryFolder("grelvane-forced-size");
    writePictureSet(folder);

    EditorWindow w;
    w.reopenWithPicturesFrom(folder);
    auto& e = *w;

    struct Case
    {
        int width, height; // forced
        Rect drawn;
        bool rendered; // compared pixel for pixel (a whole render is large)
    };
    const Case cases[] = {
        {7680, 4320, {2880, 1620, 1920, 1080}, false},
        {3840, 2160, {960, 540, 1920, 1080}, true},
        {1174, 1310, {0, 325, 1174, 660}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);

        // The window at the size it draws at, as its limits allow it.
        e.setSize(c.drawn.getWidth(), c.drawn.getHeight());
        const auto expected = moved(placementOf(e), c.drawn.getPosition());
        const auto expectedPixels = c.rendered ? render(e) : juce::Image();
        const auto cornerThere = cornerResizer(e).getBounds();

        e.setSize(c.width, c.height);
        EXPECT_EQ(e.getWidth(), c.width); // the host's size holds
        const auto placed = placementOf(e);
        EXPECT_EQ(placed.children, expected.children);
        EXPECT_EQ(placed.pictures, expected.pictures);
        ASSERT_TRUE(e.getScaledBackground().isValid());
        EXPECT_EQ(e.getScaledBackground().getBounds(), c.drawn.withZeroOrigin());

        if (c.rendered)
        {
            const auto shown = render(e);
            // The corner resizer stays in the window's corner. The curves'
            // edges may round a step apart at another place in the window.
            EXPECT_LE(largestDifference(shown, c.drawn.getPosition(), expectedPixels, cornerThere), 2);
            EXPECT_EQ(pixelsOtherThanBlack(shown, {c.drawn, cornerResizer(e).getBounds()}), 0);
        }
    }

    // Back within its limits, the window is drawn whole again.
    e.setSize(1120, 630);
    EXPECT_EQ(e.getScaledBackground().getBounds(), Rect(0, 0, 1120, 630));
    EXPECT_EQ(e.getKnob(0).getBounds(), Rect(149, 144, 44, 40));
    folder.deleteRecursively();
}

// Bottom to top: the preset bar; each knob with its label; each module's
// screen, type box, band slider and band labels; the spectrum.
TEST(Editor, StacksItsChildrenSoThatBoxesAndLabelsLieOnTheirScreens)
{
    EditorWindow w;
    auto& e = *w;

    std::vector<juce::Component*> expected{&e.getTaskbar()};
    for (int i = 0; i < numLayoutKnobs; ++i)
    {
        expected.push_back(&e.getKnob(i));
        expected.push_back(&e.getKnobLabel(i));
    }
    for (int m = 0; m < 6; ++m)
    {
        expected.push_back(&e.getModuleScreen(m));
        expected.push_back(&e.getTypeBox(m));
        expected.push_back(&e.getBandSlider(m));
        expected.push_back(&e.getBandLabel(m, 0));
        expected.push_back(&e.getBandLabel(m, 1));
    }
    expected.push_back(e.getMagnitudeDisplay());

    std::vector<juce::Component*> ours;
    for (auto* child : e.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*>(child) == nullptr)
            ours.push_back(child);
    EXPECT_EQ(ours, expected);

    EXPECT_EQ(e.getModuleScreen(2).title, "Transformer");
    EXPECT_EQ(e.getModuleScreen(4).accentColour, juce::Colour(0xffb06aff));
}

TEST(Editor, TypeBoxesListTheModelsAndStoreTheChoice)
{
    EditorWindow w;
    auto& e = *w;

    for (int m = 0; m < 6; ++m)
    {
        SCOPED_TRACE(m);
        auto& box = e.getTypeBox(m);
        ASSERT_EQ(box.getNumItems(), getNumModels(m));
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ(box.getItemId(i), i + 1);
            EXPECT_EQ(box.getItemText(i), getModelName(m, i));
        }

        const int last = getNumModels(m);
        box.setSelectedId(last, juce::sendNotificationSync);
        EXPECT_EQ(static_cast<int>(plainValue(w.processor, moduleVarID(m))), last - 1);
    }

    // Tube's accent, brightened for the text, faded for arrow and outline.
    const auto& box = e.getTypeBox(0);
    EXPECT_EQ(box.findColour(juce::ComboBox::textColourId), juce::Colour(0xff3aa0ff).brighter(0.2f));
    EXPECT_EQ(box.findColour(juce::ComboBox::arrowColourId), juce::Colour(0xcc3aa0ff));
    EXPECT_EQ(box.findColour(juce::ComboBox::outlineColourId), juce::Colour(0x593aa0ff));
    EXPECT_EQ(box.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0x8c000000));
}

namespace
{
// Gestures and values of one parameter, in order: "begin", "end" or the value.
struct GestureRecorder final : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder(juce::AudioProcessorParameter& p)
        : parameter(p)
    {
        parameter.addListener(this);
    }
    ~GestureRecorder() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { events.push_back("value"); }
    void parameterGestureChanged(int, bool starting) override
    {
        events.push_back(starting ? "begin" : "end");
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};
} // namespace

// A drag of a knob is one change gesture, a double click returns it to its
// default in one, and a model picked in a type box is one complete gesture.
TEST(Editor, KnobsAndTypeBoxesChangeTheirParametersInGestures)
{
    EditorWindow w;
    auto& e = *w;
    auto& p = w.processor;
    auto& knob = e.getKnob(0);

    {
        GestureRecorder drive(param(p, "m1drive"));
        const auto centre = knob.getLocalBounds().getCentre();
        knob.mouseDown(mouseDownAt(knob, centre));
        auto drag = mouseDownAt(knob, centre.translated(0, -30));
        knob.mouseDrag(drag.withNewPosition(centre.translated(0, -30).toFloat()));
        knob.mouseUp(drag);
        ASSERT_GE(drive.events.size(), 3u);
        EXPECT_EQ(drive.events.front(), "begin");
        EXPECT_EQ(drive.events.back(), "end");
        EXPECT_GT(plainValue(p, "m1drive"), 0.0f);
    }
    {
        GestureRecorder drive(param(p, "m1drive"));
        knob.mouseDoubleClick(mouseDownAt(knob, knob.getLocalBounds().getCentre()));
        EXPECT_EQ(drive.events, (std::vector<std::string>{"begin", "value", "end"}));
        EXPECT_EQ(plainValue(p, "m1drive"), 0.0f);
    }
    {
        GestureRecorder model(param(p, "m2var"));
        e.getTypeBox(1).setSelectedId(2, juce::sendNotificationSync);
        EXPECT_EQ(model.events, (std::vector<std::string>{"begin", "value", "end"}));
        EXPECT_EQ(plainValue(p, "m2var"), 1.0f);
    }
}

// A double click returns a knob to its parameter's default, not to where the
// window found it, after the knob was moved and after the host moved it.
TEST(Editor, DoubleClickReturnsEveryKindOfKnobToItsDefault)
{
    struct Case
    {
        const char* id;
        float opened, moved, host; // plain values, none the default
    };
    const Case cases[] = {
        {"m1drive", 12.0f, 6.0f, 18.0f},  {"m3mix", 40.0f, 75.0f, 100.0f},
        {"m5out", -6.0f, 9.0f, -18.0f},   {"lowCut", 500.0f, 150.0f, 1200.0f},
        {"tone", 35.0f, -50.0f, 80.0f},   {"highCut", 4000.0f, 9000.0f, 2000.0f},
        {"oversample", 0.0f, 2.0f, 0.0f},
    };

    EditorWindow w;
    auto& p = w.processor;
    w.editor.reset();
    for (const auto& c : cases)
        setPlain(p, c.id, c.opened);
    w.open();
    auto& e = *w;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        int i = 0;
        while (i < numLayoutKnobs && e.getLayoutEntry(i).paramID != c.id)
            ++i;
        ASSERT_LT(i, numLayoutKnobs);
        auto& knob = e.getKnob(i);
        auto& parameter = param(p, c.id);
        const float defaultValue = parameter.getDefaultValue();
        ASSERT_NEAR(knob.getValue(), c.opened, 0.01);
        ASSERT_NE(parameter.getValue(), defaultValue);

        const auto doubleClick = [&]
        {
            knob.mouseDoubleClick(mouseDownAt(knob, knob.getLocalBounds().getCentre()));
            EXPECT_NEAR(parameter.getValue(), defaultValue, 1e-6f);
            EXPECT_NEAR(knob.getValue(), parameter.convertFrom0to1(defaultValue), 1e-3);
        };

        knob.setValue(c.moved, juce::sendNotificationSync);
        ASSERT_NEAR(plainValue(p, c.id), c.moved, 0.01f);
        doubleClick();

        setPlain(p, c.id, c.host);
        e.timerCallback();
        ASSERT_NEAR(knob.getValue(), c.host, 0.01);
        doubleClick();
    }
}

// The band rule through the real band slider and its 1 Hz grid, and what it
// writes into the two edge parameters.
TEST(Editor, BandSliderKeepsTheHighEdgeAtLeastThreeTimesTheLow)
{
    EditorWindow w;
    auto& e = *w;
    auto& p = w.processor;
    auto& band = e.getBandSlider(0);

    const auto setEdges = [&](float lo, float hi)
    {
        setPlain(p, "m1lo", lo);
        setPlain(p, "m1hi", hi);
        e.syncBandSliderFromParameters(0);
    };
    const auto expectBand = [&](double lo, double hi)
    {
        EXPECT_DOUBLE_EQ(band.getMinValue(), lo);
        EXPECT_DOUBLE_EQ(band.getMaxValue(), hi);
    };
    const auto expectParameters = [&](float lo, float hi)
    {
        EXPECT_NEAR(plainValue(p, "m1lo"), lo, 0.01f);
        EXPECT_NEAR(plainValue(p, "m1hi"), hi, 0.01f);
    };

    setEdges(500, 3000);
    band.setMinValue(1500, juce::sendNotificationSync);
    expectBand(1000, 3000);
    expectParameters(1000, 3000);

    setEdges(1000, 5000);
    band.setMaxValue(2000, juce::sendNotificationSync);
    expectBand(1000, 3000);
    expectParameters(1000, 3000);

    setEdges(100, 1000);
    band.setMinValue(800, juce::sendNotificationSync);
    expectBand(333, 1000);

    // The host's edges are shown within the rule but not written back, until
    // the band slider is moved.
    setEdges(7000, 20000);
    expectBand(6667, 20000);
    expectParameters(7000, 20000);
    band.setMaxValue(19000, juce::sendNotificationSync);
    expectBand(6667, 20000);
    expectParameters(6667, 20000);

    setEdges(1000, 2000);
    expectBand(1000, 3000);
    expectParameters(1000, 2000);
}

// A typed edge passes through the band rule before the label stores it.
TEST(Editor, TypedBandEdgesAreHeldToTheOtherEdge)
{
    EditorWindow w;
    auto& e = *w;
    auto& p = w.processor;

    struct Case
    {
        int edge; // 0 low, 1 high
        float otherEdge;
        const char* typed;
        float stored;
    };
    const Case cases[] = {
        {0, 12000, "5000", 4000}, {0, 12000, "10", 20},      {0, 12000, "2k", 2000},
        {1, 1000, "2000", 3000},  {1, 1000, "30000", 20000}, {1, 1000, "4.5 kHz", 4500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        setPlain(p, c.edge == 0 ? "m2hi" : "m2lo", c.otherEdge);
        e.getBandLabel(1, c.edge).setText(c.typed, juce::sendNotificationSync);
        EXPECT_NEAR(plainValue(p, c.edge == 0 ? "m2lo" : "m2hi"), c.stored, 0.05f);
    }
}

// Changes made anywhere reach the shown window: the band within one message
// loop turn when the message thread made them, else within a timer tick; the
// curve with its model and mix, and never with its drive.
TEST(Editor, FollowsParameterChangesFromAnyThread)
{
    EditorWindow w(Shown::yes);
    auto& e = *w;
    auto& p = w.processor;
    auto& band = e.getBandSlider(1);

    setPlain(p, "m2lo", 400.0f);
    EXPECT_NE(band.getMinValue(), 400.0); // handed to the next turn, not handled inside the change
    runMessageLoopUntil([&] { return band.getMinValue() == 400.0; }, 200);
    EXPECT_EQ(band.getMinValue(), 400.0);

    setPlainOnAnotherThread(p, "m2hi", 9000.0f);
    EXPECT_TRUE(runMessageLoopUntil([&] { return band.getMaxValue() == 9000.0; }, 1000));

    const auto curve = e.getModuleScreen(2).curve;
    setPlainOnAnotherThread(p, "m3drive", 20.0f);
    runMessageLoopFor(100);
    EXPECT_EQ(e.getModuleScreen(2).curve, curve);

    setPlainOnAnotherThread(p, "m3mix", 100.0f);
    EXPECT_TRUE(runMessageLoopUntil([&] { return e.getModuleScreen(2).curve != curve; }, 1000));
    const auto mixed = e.getModuleScreen(2).curve;

    setPlain(p, "m3var", 5.0f);
    EXPECT_TRUE(runMessageLoopUntil([&] { return e.getModuleScreen(2).curve != mixed; }, 1000));
    EXPECT_EQ(e.getTypeBox(2).getSelectedId(), 6);
}

// A hidden window drops the notifications, so it reads bands and curves again
// when it shows: a later drag must not write stale edges over the host's.
TEST(Editor, CatchesUpWithChangesMadeWhileItWasHidden)
{
    EditorWindow w(Shown::yes);
    auto& e = *w;
    auto& p = w.processor;
    const auto curve = e.getModuleScreen(0).curve;

    e.setVisible(false);
    setPlain(p, "m1lo", 500.0f);
    setPlainOnAnotherThread(p, "m1hi", 9000.0f);
    setPlain(p, "m1mix", 100.0f);
    runMessageLoopFor(100);

    e.setVisible(true);
    EXPECT_TRUE(runMessageLoopUntil(
        [&] { return e.getBandSlider(0).getMaxValue() == 9000.0 && e.getModuleScreen(0).curve != curve; },
        1000));
    EXPECT_EQ(e.getBandSlider(0).getMinValue(), 500.0);

    e.getBandSlider(0).setMinValue(600.0, juce::sendNotificationSync);
    EXPECT_NEAR(plainValue(p, "m1lo"), 600.0f, 0.01f);
    EXPECT_NEAR(plainValue(p, "m1hi"), 9000.0f, 0.01f);
}

// The glow follows the output peak smoothly and the clip light holds 12 ticks.
TEST(Editor, TimerSmoothsTheGlowAndHoldsTheClipLight)
{
    EditorWindow w;
    auto& e = *w;
    auto& meters = w.processor.meters;
    e.stopTimer(); // ticks are driven by hand here

    meters.peakHold = 1.0f;
    for (const float expected : {0.35f, 0.5775f, 0.725375f})
    {
        e.timerCallback();
        EXPECT_FLOAT_EQ(e.getMeterLevel(), expected);
    }

    meters.peakHold = 0.5f;
    for (int i = 0; i < 100; ++i)
        e.timerCallback();
    EXPECT_NEAR(e.getMeterLevel(), 0.659754f, 1e-5f);

    meters.clipFlag = true;
    e.timerCallback();
    meters.clipFlag = false;
    int lit = 1;
    while (e.getClipHoldTicks() > 0)
    {
        e.timerCallback();
        lit += e.getClipHoldTicks() > 0 ? 1 : 0;
    }
    EXPECT_EQ(lit, 12);

    // Seen on consecutive ticks, the light stays 11 ticks beyond the last one.
    meters.clipFlag = true;
    e.timerCallback();
    e.timerCallback();
    meters.clipFlag = false;
    for (int i = 0; i < 11; ++i)
    {
        e.timerCallback();
        EXPECT_GT(e.getClipHoldTicks(), 0);
    }
    e.timerCallback();
    EXPECT_EQ(e.getClipHoldTicks(), 0);
}

// Frames and labels follow the parameters, whoever changed them.
TEST(Editor, FramesAndLabelsFollowTheParameters)
{
    EditorWindow w;
    auto& e = *w;
    auto& p = w.processor;
    const auto& frames = e.getRenderer();

    param(p, "m2drive").setValueNotifyingHost(0.0f);
    param(p, "oversample").setValueNotifyingHost(1.0f);
    e.timerCallback();
    EXPECT_EQ(frames.knobFrames[3], 0);
    EXPECT_EQ(frames.specialKnobFrames[3], 127);

    // The label reads the parameter; the knob follows through its attachment,
    // which hands a change made on another thread to the message thread.
    setPlainOnAnotherThread(p, "m2drive", 12.0f);
    e.timerCallback();
    EXPECT_EQ(e.getKnobLabel(3).getText(), "12.0 dB");
    EXPECT_TRUE(runMessageLoopUntil([&] { return frames.knobFrames[3] == 64; }, 1000));
    EXPECT_EQ(e.getKnobLabel(21).getText(), "4x");

    // A knob moved in the window shows its new frame at once.
    e.getKnob(19).setValue(e.getKnob(19).getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ(frames.specialKnobFrames[1], 127);

    setPlain(p, "m4lo", 632.0f);
    setPlain(p, "m4hi", 20000.0f);
    e.syncBandSliderFromParameters(3);
    e.timerCallback();
    EXPECT_EQ(frames.sliderLowFrames[3], 64);
    EXPECT_EQ(frames.sliderHighFrames[3], 127);
    EXPECT_EQ(e.getBandLabel(3, 0).getText(), "632 Hz");
    EXPECT_EQ(e.getBandLabel(3, 1).getText(), "20.00 kHz");
}

namespace
{
// The pixels of an area in which two pictures differ by more than a step of
// rounding in some channel (a picture painted through an image in between
// may round an edge's colour a step apart).
int differingPixels(const juce::Image& a, const juce::Image& b, Rect area)
{
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    area = area.getIntersection(a.getBounds()).getIntersection(b.getBounds());
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = first.getPixelColour(x, y);
            const auto q = second.getPixelColour(x, y);
            const int largest =
                std::max({std::abs(p.getAlpha() - q.getAlpha()), std::abs(p.getRed() - q.getRed()),
                          std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
            differing += largest > 1 ? 1 : 0;
        }
    return differing;
}
} // namespace

// What the screen shows after each road by which the window refreshes:
// controls on the left and on the right of the window moved in the window
// (as a drag does), band edges moved by the host on the message thread (the
// notifications, handled before the next tick), knobs moved by the host on
// another thread (taken up by the tick), and the output glow, which spans both
// sides (the tick). A window paints again only what was repainted, so the
// window is buffered to an image that keeps everything else as it was painted
// before, as a screen does; what it shows after each road must be the window
// painted anew.
TEST(Editor, EveryRefreshShowsWhatMovedOnBothSidesOfTheWindow)
{
    const auto folder = makeTemporaryFolder("grelvane-refresh");
    writePictureSet(folder);

    EditorWindow w;
    w.reopenWithPicturesFrom(folder);
    auto& e = *w;
    auto& p = w.processor;
    e.stopTimer(); // ticks are driven by hand here

    juce::Component desktopWindow;
    desktopWindow.setSize(e.getWidth(), e.getHeight());
    desktopWindow.addAndMakeVisible(e);
    desktopWindow.addToDesktop(0);
    desktopWindow.setVisible(true);

    const auto& r = e.getRenderer();
    const auto area = [](const juce::Rectangle<float>& rect) { return rect.getSmallestIntegerContainer(); };
    // A control's picture and its shadow, which follows the same frame.
    const auto knobArea = [&](int k)
    {
        const auto i = static_cast<std::size_t>(k);
        return area(r.knobRects[i]).getUnion(area(r.knobShadowRects[i]));
    };
    const auto bandArea = [&](int m)
    {
        const auto i = static_cast<std::size_t>(m);
        return area(r.sliderRects[i]).getUnion(area(r.sliderShadowRects[i]));
    };
    const int middle = e.getWidth() / 2;
    const auto glow = area(r.glowRect);
    ASSERT_EQ(e.getLayoutEntry(5).paramID, "m2out");
    ASSERT_EQ(e.getLayoutEntry(16).paramID, "m6mix");

    struct Road
    {
        const char* what;
        std::function<void()> move;
        std::vector<std::pair<const char*, Rect>> areas; // as many on the left as on the right, left first
    };
    const Road roads[] = {
        {"knobs dragged in the window",
         [&]
         {
             for (const auto& [knob, proportion] : {std::pair{5, 0.95}, std::pair{16, 0.25}})
                 e.getKnob(knob).setValue(e.getKnob(knob).proportionOfLengthToValue(proportion),
                                          juce::sendNotificationSync);
         },
         {{"m2out", knobArea(5)}, {"m6mix", knobArea(16)}}},
        {"band edges set by the host on the message thread",
         [&]
         {
             setPlain(p, "m2lo", 2000.0f);
             setPlain(p, "m5hi", 1000.0f);
             runMessageLoopFor(50);
         },
         {{"m2lo", bandArea(1)}, {"m5hi", bandArea(4)}}},
        {"knobs set by the host on another thread, at the next tick",
         [&]
         {
             setPlainOnAnotherThread(p, "m1drive", 24.0f);
             setPlainOnAnotherThread(p, "lowCut", 1000.0f);
             setPlainOnAnotherThread(p, "m4drive", 24.0f);
             setPlainOnAnotherThread(p, "highCut", 2000.0f);
             e.timerCallback();
         },
         {{"m1drive", knobArea(0)},
          {"lowCut", area(r.specialKnobRects[0])},
          {"m4drive", knobArea(9)},
          {"highCut", area(r.specialKnobRects[2])}}},
        {"the glow at the next tick",
         [&]
         {
             p.meters.peakHold = 1.0f;
             e.timerCallback();
         },
         {{"glow, left", glow.withRight(middle)}, {"glow, right", glow.withLeft(middle)}}},
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.what);
        e.setBufferedToImage(true);
        runMessageLoopFor(20);
        const auto before = render(desktopWindow); // everything painted once

        road.move();
        const auto shown = render(desktopWindow);
        e.setBufferedToImage(false);
        const auto painted = render(desktopWindow); // the whole window painted anew

        for (std::size_t i = 0; i < road.areas.size(); ++i)
        {
            const auto& [name, where] = road.areas[i];
            SCOPED_TRACE(name);
            ASSERT_EQ(where.getCentreX() < middle, i < road.areas.size() / 2) << "on its side";
            EXPECT_GT(differingPixels(before, painted, where), 0) << "the move changes the picture";
            EXPECT_EQ(differingPixels(shown, painted, where), 0) << "the screen shows the move";
        }
        EXPECT_EQ(differingPixels(shown, painted, e.getLocalBounds()), 0);
    }

    desktopWindow.removeChildComponent(&e);
    folder.deleteRecursively();
}

TEST(Editor, NamesTheParameterUnderAPoint)
{
    EditorWindow w;
    auto& e = *w;
    e.setSize(1920, 1080);

    // Band slider 0 covers (302, 185, 250, 27) with its pad.
    struct Case
    {
        juce::Point<int> at;
        const char* id;
    };
    const Case cases[] = {
        {{302, 185}, "m1lo"},    {{426, 211}, "m1lo"},       {{427, 190}, "m1hi"}, {{551, 190}, "m1hi"},
        {{552, 190}, ""},        {{302, 212}, ""},           {{960, 597}, "tone"}, {{255, 247}, "m1drive"},
        {{329, 300}, "m1drive"}, {{330, 300}, ""},           {{10, 10}, ""},       {{300, 100}, ""},
        {{900, 190}, ""},        {{960, 884}, "oversample"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e.getParamIDAt(c.at), c.id) << c.at.toString();

    e.getKnob(19).setVisible(false);
    EXPECT_EQ(e.getParamIDAt({960, 597}), "");
}

// From the options menu to a bound controller that moves its knob and
// survives a state round trip.
TEST(Editor, LearnsAControllerEndToEnd)
{
    EditorWindow w(Shown::yes);
    auto& e = *w;
    auto& p = w.processor;
    auto& learn = p.midiLearn;
    const auto playControllers = [&](std::initializer_list<ControllerEvent> events)
    {
        juce::AudioBuffer<float> audio(2, 64);
        audio.clear();
        auto midi = controllers(events);
        p.processBlock(audio, midi);
    };

    e.getTaskbar().handleMenuResult(4); // "MIDI Learn..."
    ASSERT_NE(e.getLearnOverlay(), nullptr);
    EXPECT_EQ(e.getLearnOverlay()->getBounds(), e.getLocalBounds());
    EXPECT_EQ(learn.learnState, MidiLearnManager::WaitingForMidi);

    playControllers({{2, 21, 0}});
    ASSERT_TRUE(runMessageLoopUntil([&] { return learn.learnState == MidiLearnManager::WaitingForControl; }));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return e.getLearnOverlay()->getStatusText() == "Now touch a control in the plugin"; }));

    // A click on the "Transformer" mix knob, through the overlay over it.
    auto& overlay = *e.getLearnOverlay();
    overlay.mouseDown(mouseDownAt(overlay, e.getKnob(7).getBounds().getCentre()));
    EXPECT_EQ(learn.learnState, MidiLearnManager::Assigned);
    ASSERT_TRUE(runMessageLoopUntil([&] { return e.getLearnOverlay()->getOkButton().isVisible(); }));
    EXPECT_EQ(e.getLearnOverlay()->getStatusText(), "Transformer Mix is now mapped to CC 21  (Ch 2)");

    e.getLearnOverlay()->getOkButton().triggerClick();
    EXPECT_TRUE(runMessageLoopUntil([&] { return e.getLearnOverlay() == nullptr; }));
    EXPECT_EQ(learn.learnState, MidiLearnManager::Idle);

    playControllers({{2, 21, 127}});
    EXPECT_TRUE(runMessageLoopUntil([&] { return plainValue(p, "m3mix") == 100.0f; }));
    EXPECT_TRUE(runMessageLoopUntil([&] { return e.getKnob(7).getValue() == 100.0; }));

    juce::MemoryBlock state;
    p.getStateInformation(state);
    KSGrelvaneAudioProcessor restored;
    restored.prepareToPlay(48000.0, 512);
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(restored.midiLearn.mappings, (std::vector<MidiLearnManager::Mapping>{{21, 2, "m3mix"}}));
    juce::AudioBuffer<float> audio(2, 64);
    auto midi = controllers({{2, 21, 0}});
    restored.processBlock(audio, midi);
    EXPECT_TRUE(runMessageLoopUntil([&] { return plainValue(restored, "m3mix") == 0.0f; }));
}

// Learning in a window a host has forced past its limits, whether learning
// started before or after: the overlay covers the whole window, the black
// around the drawn area included, and a click binds the control under it.
TEST(Editor, LearnsAtASizeAHostForcesTheControlClicked)
{
    EditorWindow w(Shown::yes);
    auto& e = *w;
    auto& p = w.processor;
    auto& learn = p.midiLearn;

    int cc = 20;
    for (const bool learningFirst : {true, false})
        for (const auto& [width, height] : {std::pair{2400, 1350}, {1174, 1310}})
        {
            SCOPED_TRACE(testing::Message() << width << " x " << height << (learningFirst ? ", learning first" : ""));
            e.setSize(KSGrelvaneAudioProcessorEditor::defaultWidth, KSGrelvaneAudioProcessorEditor::defaultHeight);
            if (learningFirst)
                e.startMidiLearn();
            e.setSize(width, height);
            if (!learningFirst)
                e.startMidiLearn();
            ASSERT_NE(e.getLearnOverlay(), nullptr);
            auto& overlay = *e.getLearnOverlay();
            EXPECT_EQ(overlay.getBounds(), e.getLocalBounds());

            ++cc;
            juce::AudioBuffer<float> audio(2, 64);
            audio.clear();
            auto midi = controllers({{2, cc, 0}});
            p.processBlock(audio, midi);
            ASSERT_TRUE(runMessageLoopUntil([&] { return learn.learnState == MidiLearnManager::WaitingForControl; }));

            // A click on the "Transformer" mix knob, where the window shows it.
            const auto knob = e.getKnob(7).getBounds().getCentre();
            overlay.mouseDown(mouseDownAt(overlay, knob - overlay.getPosition()));
            EXPECT_EQ(learn.learnState, MidiLearnManager::Assigned);
            ASSERT_FALSE(learn.mappings.empty());
            EXPECT_EQ(learn.mappings.back(), (MidiLearnManager::Mapping{cc, 2, "m3mix"}));

            ASSERT_TRUE(runMessageLoopUntil([&] { return overlay.getOkButton().isVisible(); }));
            overlay.getOkButton().triggerClick();
            ASSERT_TRUE(runMessageLoopUntil([&] { return e.getLearnOverlay() == nullptr; }));
        }
}

TEST(Editor, StartingLearnAgainReplacesTheOverlayAndCancelClosesIt)
{
    EditorWindow w(Shown::yes);
    auto& e = *w;

    e.startMidiLearn();
    const auto* first = e.getLearnOverlay();
    e.startMidiLearn();
    EXPECT_NE(e.getLearnOverlay(), nullptr);
    EXPECT_NE(e.getLearnOverlay(), first);
    // Over every child but the corner resizer, which the framework keeps on top.
    const auto& children = e.getChildren();
    EXPECT_EQ(children.indexOf(e.getLearnOverlay()), children.size() - 2);
    EXPECT_NE(dynamic_cast<juce::ResizableCornerComponent*>(children.getLast()), nullptr);

    e.setSize(1920, 1080);
    EXPECT_EQ(e.getLearnOverlay()->getBounds(), Rect(0, 0, 1920, 1080));

    e.getLearnOverlay()->getCancelButton().triggerClick();
    EXPECT_TRUE(runMessageLoopUntil([&] { return e.getLearnOverlay() == nullptr; }));
    EXPECT_EQ(w.processor.midiLearn.learnState, MidiLearnManager::Idle);
}

// A window closed while learning leaves no manager waiting for a controller
// nothing can bind, and no callback into the window.
TEST(Editor, ClosingTheWindowWhileLearningEndsTheProcedure)
{
    EditorWindow w(Shown::yes);
    auto& learn = w.processor.midiLearn;

    w->startMidiLearn();
    learn.processMidi(controllers({{1, 7, 0}}));
    learn.timerCallback(); // WaitingForControl; its notice is posted to the window
    w.editor.reset();

    EXPECT_EQ(learn.learnState, MidiLearnManager::Idle);
    EXPECT_FALSE(static_cast<bool>(learn.onStateChange));
    runMessageLoopFor(50); // the posted notice finds no window

    // Controllers are no longer captured: a mapped one moves its parameter.
    bind(learn, 1, 9, "m1drive");
    learn.cancelLearning();
    learn.processMidi(controllers({{1, 9, 127}}));
    learn.timerCallback();
    EXPECT_EQ(plainValue(w.processor, "m1drive"), 24.0f);
}

// Notifications still on their way when the window closes, and changes the
// host makes after it closed, do nothing: the parameters keep what was set,
// no window or overlay shows, and nothing reads the closed window. It is
// built in memory that is sealed once it has closed, so any late call into it
// faults in every build.
TEST(Editor, NotificationsPendingAtCloseDoNothing)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();

    SealableMemory memory(sizeof(KSGrelvaneAudioProcessorEditor));
    auto* window = new (memory.get()) KSGrelvaneAudioProcessorEditor(p, p.parameters);
    window->addToDesktop(0);
    window->setVisible(true);

    // Changes of the message thread are handled on its next turn, those of
    // other threads on the next tick; the overlay's closing is posted too.
    setPlain(p, "m1lo", 400.0f);
    std::thread host([&] { setPlain(p, "m2mix", 30.0f); });
    host.join();
    window->startMidiLearn();
    p.midiLearn.cancelLearning();

    window->~KSGrelvaneAudioProcessorEditor();
    memory.seal();

    setPlain(p, "m1hi", 9000.0f);
    std::thread lateHost([&] { setPlain(p, "m3var", 2.0f); });
    lateHost.join();
    const auto values = allPlainValues(p);

    runMessageLoopFor(4 * KSGrelvaneAudioProcessorEditor::timerPeriodMs);
    EXPECT_EQ(allPlainValues(p), values);
    EXPECT_EQ(p.midiLearn.learnState, MidiLearnManager::Idle);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktopWindows);
}

// The spectrum places its bins with the processor's rate of the moment.
TEST(Editor, SpectrumFollowsTheProcessorsSampleRate)
{
    EditorWindow w(Shown::no, 0.0);
    w.editor.reset();
    w.processor.currentSampleRate = 0.0; // as a host that opens the window before preparing
    w.open();
    auto& e = *w;
    EXPECT_EQ(e.getMagnitudeDisplay()->sampleRate, 0.0);

    w.processor.prepareToPlay(96000.0, 256);
    e.timerCallback();
    EXPECT_EQ(e.getMagnitudeDisplay()->sampleRate, 96000.0);

    w.processor.prepareToPlay(44100.0, 256);
    e.timerCallback();
    EXPECT_EQ(e.getMagnitudeDisplay()->sampleRate, 44100.0);
}

// A second window on the same processor shows the pictures the first read,
// without reading them again.
TEST(Editor, ASecondWindowReusesThePictures)
{
    const auto folder = makeTemporaryFolder("grelvane-window-pictures");
    writePictureSet(folder);

    EditorWindow w;
    w.reopenWithPicturesFrom(folder); // what the first window's opening reads
    ASSERT_TRUE(w->getScaledBackground().isValid());
    const auto first = w->getScaledBackground().getPixelAt(10, 10);
    EXPECT_EQ(first, frameColour(picture::shadowBase, 0)); // the opaque shadow picture over the background

    ASSERT_TRUE(folder.deleteRecursively());
    w.editor.reset();
    w.open();
    ASSERT_TRUE(w->getScaledBackground().isValid());
    EXPECT_EQ(w->getScaledBackground().getPixelAt(10, 10), first);
    EXPECT_TRUE(w.processor.images.knobStrips[0][0].isValid());
}
