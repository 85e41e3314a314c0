/*
 * The plug-in's editor window. It builds knobs, band sliders, type boxes, value labels, module
 * screens and a magnitude display over a background picture scaled to the drawn area. A
 * FilmstripRenderer paints the control pictures from frame indices the editor sets. Parameter
 * changes from any thread only set bits in pendingNotifications. The timer, or an asynchronous
 * update when the change came from the message thread, turns those bits into band slider syncs and
 * curve redraws. Each tick also refreshes the bindings, the meter glow, the clip light and the
 * frames. Band drags pass through the band rule before they reach the parameters, and MIDI learn
 * runs an overlay driven by the processor's manager.
 */
#include "editor/KSGrelvaneAudioProcessorEditor.h"

#include "editor/BandRule.h"
#include "editor/CurvePreview.h"
#include "engine/WaveshaperModels.h"
#include "processor/ParameterIDs.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace grelvane;

// The glow follows peak^0.6, which lifts quiet levels: a peak of 0.25 gives a target of about
// 0.435.
constexpr float levelExponent = 0.6f;
// Each tick moves the glow 35 percent of the way toward its target.
constexpr float levelSmoothing = 0.35f;
constexpr int framesPerStrip = 128;

// Which of a module's four listened parameters a notification bit stands for.
enum Listened
{
    // A parameter's notification bit is perModule x module + this value. Example: module 2's mix
    // is bit 4 x 2 + 3 = 11, and six modules use bits 0..23.
    bandLow,
    bandHigh,
    model,
    mix,
    perModule
};

// Maps 0..1 onto the 128 frames by truncation: 0.5 gives 64, and 1.0 gives 128, clamped to 127.
int frameFor(double proportion)
{
    return std::clamp(static_cast<int>(proportion * static_cast<double>(framesPerStrip)), 0,
                      framesPerStrip - 1);
}

std::size_t index(int i)
{
    return static_cast<std::size_t>(i);
}
} // namespace

KSGrelvaneAudioProcessorEditor::KSGrelvaneAudioProcessorEditor(KSGrelvaneAudioProcessor& owner,
                                                               juce::AudioProcessorValueTreeState& tree)
    : juce::AudioProcessorEditor(&owner)
    , valueTreeState(tree)
    , audioProcessor(owner)
    , taskbar(owner, tree)
{
    // Fills the 24 listened IDs in the same bit order that handlePendingNotifications decodes.
    for (int m = 0; m < 6; ++m)
    {
        moduleColours[index(m)] = juce::Colour(design::moduleColours[m]);
        listenedIDs[index(perModule * m + bandLow)] = moduleLoID(m);
        listenedIDs[index(perModule * m + bandHigh)] = moduleHiID(m);
        listenedIDs[index(perModule * m + model)] = moduleVarID(m);
        listenedIDs[index(perModule * m + mix)] = moduleMixID(m);
    }
    // Recorded so that parameterChanged can tell the message thread's own changes; each timer tick
    // records it again.
    messageThreadID.store(juce::Thread::getCurrentThreadId());

    // createControls reads the control layout, so the layout must be built before it.
    controlLayout = buildControlLayout();
    // The first window of a processor reads the pictures here; later ones reuse them.
    paintedImages.prepare(audioProcessor.getImageSet());
    // The renderer paints from the set that paintedImages holds; until a set is set,
    // renderer.paint draws nothing.
    renderer.imageSet = &paintedImages.getSet();
    createControls();

    setResizable(true, true);
    setResizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio(16.0 / 9.0);
    setSize(defaultWidth, defaultHeight);

    startTimer(timerPeriodMs);
}

KSGrelvaneAudioProcessorEditor::~KSGrelvaneAudioProcessorEditor()
{
    // Stopped first so that no tick runs on a window that is being taken apart.
    stopTimer();

    // The manager must not call into a window that is gone, nor wait for a
    // controller that no window can bind any more.
    auto& learn = audioProcessor.midiLearn;
    // The callback holds the window, so it is cleared before anything else goes.
    learn.onStateChange = nullptr;
    if (learn.learnState != MidiLearnManager::Idle)
        learn.cancelLearning();

    for (int m = 0; m < 6; ++m)
    {
        // With the listeners removed, no further notification bits can arrive from any thread.
        valueTreeState.removeParameterListener(moduleLoID(m), this);
        valueTreeState.removeParameterListener(moduleHiID(m), this);
        valueTreeState.removeParameterListener(moduleVarID(m), this);
        valueTreeState.removeParameterListener(moduleMixID(m), this);
        // The controls stop using the editor's look-and-feel objects before they are destroyed.
        bandSliders[index(m)].setLookAndFeel(nullptr);
        typeBoxes[index(m)].setLookAndFeel(nullptr);
    }
    for (auto& knob : knobs)
        knob.setLookAndFeel(nullptr);

    // No notification is handled once the listeners are gone.
    notificationHandOff.cancelPendingUpdate();
}

void KSGrelvaneAudioProcessorEditor::createControls()
{
    taskbar.onMidiLearn = [this] { startMidiLearn(); };
    taskbar.onClearMidiMappings = [this] { audioProcessor.midiLearn.clearAllMappings(); };
    addAndMakeVisible(taskbar);

    // Gives a 270-degree sweep from 1.25 pi to 2.75 pi, with the knob stopping at both ends.
    const float startAngle = juce::MathConstants<float>::pi * 1.25f;
    const float endAngle = juce::MathConstants<float>::pi * 2.75f;

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        const auto& id = controlLayout[i].paramID;
        knob.setLookAndFeel(&overlayLookAndFeel);
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRotaryParameters(startAngle, endAngle, true);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.setMouseCursor(juce::MouseCursor::PointingHandCursor);
        knob.addListener(this);
        addAndMakeVisible(knob);
        // A knob whose parameter is missing gets no binding; the timer skips null bindings.
        if (auto* parameter = valueTreeState.getParameter(id))
            knobAttachments[i] = std::make_unique<grelvane::ui::SliderBinding>(*parameter, knob);
        knobLabels[i].attachToParameter(valueTreeState.getParameter(id));
        addAndMakeVisible(knobLabels[i]);
    }

    for (int m = 0; m < 6; ++m)
    {
        const auto mi = index(m);
        const auto colour = moduleColours[mi];

        auto& screen = moduleScreens[mi];
        screen.title = moduleNames[mi];
        screen.accentColour = colour;
        screen.repaint();
        addAndMakeVisible(screen);

        auto& box = typeBoxes[mi];
        box.clear(juce::dontSendNotification);
        // Item IDs start at 1, since a ComboBox ID of 0 means no selection: model 0 is ID 1.
        for (int model = 0; model < getNumModels(m); ++model)
            box.addItem(getModelName(m, model), model + 1);
        box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x8c000000));
        box.setColour(juce::ComboBox::textColourId, colour.brighter(0.2f));
        box.setColour(juce::ComboBox::arrowColourId, colour.withAlpha(static_cast<juce::uint8>(0xcc)));
        box.setColour(juce::ComboBox::outlineColourId, colour.withAlpha(static_cast<juce::uint8>(0x59)));
        box.setJustificationType(juce::Justification::centredLeft);
        box.setMouseCursor(juce::MouseCursor::PointingHandCursor);
        box.setLookAndFeel(&menuComboLookAndFeel);
        box.onChange = [this, m] { updateModuleCurve(m); };
        addAndMakeVisible(box);
        // After the items: the binding maps the choice onto them, and its
        // first update already selects the current model.
        if (auto* parameter = valueTreeState.getParameter(moduleVarID(m)))
            typeAttachments[mi] = std::make_unique<grelvane::ui::ComboBoxBinding>(*parameter, box);

        // No attachment: the editor writes both edges itself, within the band rule.
        auto& band = bandSliders[mi];
        band.setSliderStyle(juce::Slider::TwoValueHorizontal);
        band.setRange(band::minimum, band::maximum, 1.0);
        // Skews the scale so that the value 632 sits at the slider's middle.
        band.setSkewFactorFromMidPoint(632.0);
        band.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        band.setLookAndFeel(&overlayLookAndFeel);
        band.setMouseCursor(juce::MouseCursor::PointingHandCursor);
        band.addListener(this);
        addAndMakeVisible(band);
        // Sets the thumbs and the last edges from the parameters before any drag can compare
        // against them.
        syncBandSliderFromParameters(m);

        auto& low = bandLabels[mi][0];
        auto& high = bandLabels[mi][1];
        low.attachToParameter(valueTreeState.getParameter(moduleLoID(m)));
        high.attachToParameter(valueTreeState.getParameter(moduleHiID(m)));
        low.setJustificationType(juce::Justification::centredLeft);
        high.setJustificationType(juce::Justification::centredRight);
        low.setColour(juce::Label::textColourId, colour.brighter(0.35f));
        high.setColour(juce::Label::textColourId, colour.brighter(0.35f));
        // A typed edge is passed through the band rule against the current value of the other edge
        // before it is written.
        low.valueMapper = [this, m](float typed)
        { return band::typedLowEdge(typed, plainValue(moduleHiID(m))); };
        high.valueMapper = [this, m](float typed)
        { return band::typedHighEdge(typed, plainValue(moduleLoID(m))); };
        addAndMakeVisible(low);
        addAndMakeVisible(high);

        // Added only after the module's controls exist, since a notification can sync them at any
        // time.
        valueTreeState.addParameterListener(moduleLoID(m), this);
        valueTreeState.addParameterListener(moduleHiID(m), this);
        valueTreeState.addParameterListener(moduleVarID(m), this);
        valueTreeState.addParameterListener(moduleMixID(m), this);
    }

    // Starts with the rate the processor has now; each tick corrects it.
    magnitudeDisplay = std::make_unique<grelvane::ui::MagnitudeDisplay>(
        audioProcessor.analyser, audioProcessor.currentSampleRate.load());
    magnitudeDisplay->colour = juce::Colour(0xff2a2a2e);
    addAndMakeVisible(*magnitudeDisplay);

    // Painted once into an image of their own and composited after that,
    // until their text changes: every tick repaints the whole window.
    for (auto& label : knobLabels)
        label.setBufferedToImage(true);
    for (auto& pair : bandLabels)
        for (auto& label : pair)
            label.setBufferedToImage(true);
    for (auto& box : typeBoxes)
        box.setBufferedToImage(true);
    taskbar.setBufferedToImage(true);

    // Until this flag is set, sliderValueChanged and updateFrameIndices ignore calls made while
    // the controls are being set up.
    controlsReady = true;
    resized();
    updateFrameIndices();
    for (int m = 0; m < 6; ++m)
        updateModuleCurve(m);
}

juce::Rectangle<int> KSGrelvaneAudioProcessorEditor::scaleDesignRect(float x, float y, float w, float h) const
{
    // Design coordinates are scaled to the drawn area's size and then offset by its position in
    // the window.
    return layout::scaleDesignRect(x, y, w, h, drawnArea.getWidth(), drawnArea.getHeight()) +
           drawnArea.getPosition();
}

juce::Rectangle<int> KSGrelvaneAudioProcessorEditor::scaleDesignRect(const juce::Rectangle<float>& r) const
{
    return scaleDesignRect(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void KSGrelvaneAudioProcessorEditor::resized()
{
    // A host may give the window any size, past its limits too (a maximised
    // window on a large screen): the pictures are never drawn larger than the
    // largest size they are made for, nor in another shape.
    drawnArea = layout::drawnArea(getWidth(), getHeight());
    const int width = drawnArea.getWidth();
    const int height = drawnArea.getHeight();
    const float sx = static_cast<float>(width) / design::width;
    const float sy = static_cast<float>(height) / design::height;

    // Scaled once per resize, with what never changes on it, so that painting
    // only copies it.
    if (auto background = paintedImages.makeBackground(width, height); background.isValid())
        scaledBackground = background;

    renderer.setScale(sx, sy);

    taskbar.setBounds(scaleDesignRect(layout::toRectangle(design::taskbarRect)));
    taskbar.setScale(sx);
    // The floor of 0.1 keeps the menus' scale above zero even in a tiny window.
    menuComboLookAndFeel.scale = std::max(sx, 0.1f);

    if (learnOverlay != nullptr)
        learnOverlay->setBounds(getLocalBounds());

    const juce::Font labelFont(layout::labelFontHeight(height), juce::Font::plain);
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setBounds(scaleDesignRect(controlLayout[i].knobBounds));
        knobLabels[i].setFont(labelFont);
        knobLabels[i].setBounds(scaleDesignRect(controlLayout[i].labelBounds));
    }

    const int pad = layout::bandSliderPad(height);
    for (int m = 0; m < 6; ++m)
    {
        const auto mi = index(m);
        const auto screen = layout::toRectangle(design::moduleScreenRects[m]);
        moduleScreens[mi].setBounds(scaleDesignRect(screen));

        // The draggable area reaches pad pixels above and below the picture.
        const auto r = scaleDesignRect(layout::toRectangle(design::sliderRects[m]));
        // Example: a picture at y = 100 and 20 high with pad 6 gives a slider at y = 94 and 32
        // high; the max calls keep the sizes non-negative.
        bandSliders[mi].setBounds(r.getX(), r.getY() - pad, std::max(0, r.getWidth()),
                                  std::max(0, r.getHeight() + 2 * pad));

        typeBoxes[mi].setBounds(scaleDesignRect(layout::typeBoxRect(screen)));
        bandLabels[mi][0].setFont(labelFont);
        bandLabels[mi][1].setFont(labelFont);
        bandLabels[mi][0].setBounds(scaleDesignRect(layout::lowBandLabelRect(screen)));
        bandLabels[mi][1].setBounds(scaleDesignRect(layout::highBandLabelRect(screen)));
    }

    if (magnitudeDisplay != nullptr)
        magnitudeDisplay->setBounds(scaleDesignRect(layout::toRectangle(design::magnitudeRect)));
}

void KSGrelvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    // Black where the background does not lie: around the drawn area, and
    // everywhere while there is no background.
    const auto background = scaledBackground.isValid()
                                ? scaledBackground.getBounds() + drawnArea.getPosition()
                                : juce::Rectangle<int>();
    // Black is filled only when the clip reaches outside the background; with no background, the
    // empty exclusion leaves the whole clip filled.
    if (!background.contains(g.getClipBounds()))
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(background);
        g.fillAll(juce::Colours::black);
    }
    if (scaledBackground.isValid())
        g.drawImageAt(scaledBackground, background.getX(), background.getY());

    // The renderer takes its light and glow from the values the timer last set.
    renderer.ledOn = clipHoldTicks > 0;
    renderer.glow = std::clamp(meterLevel, 0.0f, 1.0f);
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(drawnArea);
    // drawnArea has integer coordinates, so the renderer works in design-scaled coordinates under
    // a whole-pixel translation, which its kept draws need.
    g.setOrigin(drawnArea.getPosition());
    renderer.paint(g);
}

void KSGrelvaneAudioProcessorEditor::timerCallback()
{
    messageThreadID.store(juce::Thread::getCurrentThreadId());
    // Handled first, so that a band change from another thread reaches the sliders before this
    // tick computes frames.
    handlePendingNotifications();

    // Knobs and type boxes follow their parameters, whoever changed them.
    for (auto& binding : knobAttachments)
        if (binding != nullptr)
            binding->update();
    for (auto& binding : typeAttachments)
        if (binding != nullptr)
            binding->update();

    // Catches up on everything dropped while hidden: all six band sliders and curves are synced
    // once.
    if (missedWhileHidden && isShowing())
    {
        missedWhileHidden = false;
        for (int m = 0; m < 6; ++m)
        {
            syncBandSliderFromParameters(m);
            updateModuleCurve(m);
        }
    }

    if (magnitudeDisplay != nullptr)
    {
        // The rate that places the bins is the processor's current one: the
        // window may have opened before the host prepared it or stayed open
        // across a change of rate.
        magnitudeDisplay->sampleRate = audioProcessor.currentSampleRate.load();
        magnitudeDisplay->analyser->updateMagnitudes();
        magnitudeDisplay->repaint();
    }

    const float level = std::clamp(audioProcessor.meters.peakHold.load(), 0.0f, 1.0f);
    // Example: a steady peak of 1.0 from a glow of 0 gives 0.35 after one tick and 0.5775 after
    // two.
    const float target = std::pow(level, levelExponent);
    meterLevel += (target - meterLevel) * levelSmoothing;

    // A clip sets the hold back to its full length; the light goes out only after clipHoldLength
    // ticks without a clip.
    if (audioProcessor.meters.clipFlag.load())
        clipHoldTicks = clipHoldLength;
    else if (clipHoldTicks > 0)
        --clipHoldTicks;

    updateFrameIndices();
    updateValueLabels();
    // Nothing outside the drawn area changes.
    repaint(drawnArea);
}

void KSGrelvaneAudioProcessorEditor::updateFrameIndices()
{
    if (!controlsReady)
        return;

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        // The knob's position along its own range picks the frame, so a skewed range shows the
        // frame the knob's angle implies.
        const int frame = frameFor(knob.valueToProportionOfLength(knob.getValue()));
        const auto& e = controlLayout[i];
        // Module knobs go to index 3 x module + slot; the others, with module below 0, go to the
        // special knobs by slot.
        if (e.module >= 0)
            renderer.knobFrames[index(3 * e.module + e.slot)] = frame;
        else
            renderer.specialKnobFrames[index(e.slot)] = frame;
    }

    for (std::size_t m = 0; m < bandSliders.size(); ++m)
    {
        auto& band = bandSliders[m];
        // Each thumb has its own frame, so the two draws of one strip show the two edges.
        renderer.sliderHighFrames[m] = frameFor(band.valueToProportionOfLength(band.getMaxValue()));
        renderer.sliderLowFrames[m] = frameFor(band.valueToProportionOfLength(band.getMinValue()));
    }
}

void KSGrelvaneAudioProcessorEditor::updateValueLabels()
{
    for (auto& label : knobLabels)
        label.updateText();
    for (auto& pair : bandLabels)
        for (auto& label : pair)
            label.updateText();
}

int KSGrelvaneAudioProcessorEditor::listenedIndexOf(const juce::String& parameterID) const noexcept
{
    // A linear search over the 24 IDs; any other ID gives -1 and is ignored.
    for (int i = 0; i < numListened; ++i)
        if (listenedIDs[index(i)] == parameterID)
            return i;
    return -1;
}

void KSGrelvaneAudioProcessorEditor::parameterChanged(const juce::String& parameterID, float)
{
    // Any thread, the audio thread included: a flag, and a message only when
    // the change is the message thread's own.
    const int i = listenedIndexOf(parameterID);
    if (i < 0)
        return;

    // The release pairs with the acquire in handlePendingNotifications. Changes from other threads
    // are picked up by the next timer tick.
    pendingNotifications.fetch_or(1u << i, std::memory_order_release);
    // Only the message thread's own changes ask notificationHandOff for an asynchronous update;
    // other threads just leave the bit for the timer.
    if (juce::Thread::getCurrentThreadId() == messageThreadID.load())
        notificationHandOff.triggerAsyncUpdate();
}

void KSGrelvaneAudioProcessorEditor::handlePendingNotifications()
{
    // The handlers read the parameters anew, so one pass serves any number of
    // changes of the same parameter.
    const auto pending = pendingNotifications.exchange(0, std::memory_order_acquire);
    if (pending == 0)
        return;

    // A hidden window drops them, and catches up once it shows again.
    if (!isShowing())
    {
        missedWhileHidden = true;
        return;
    }

    for (int m = 0; m < 6; ++m)
    {
        const auto bit = [&](int which) { return (pending >> (perModule * m + which)) & 1u; };
        // Either edge changing resyncs the whole slider, since the band rule may move both thumbs.
        if (bit(bandLow) || bit(bandHigh))
        {
            syncBandSliderFromParameters(m);
            updateFrameIndices();
            repaint(drawnArea);
        }
        if (bit(model) && typeAttachments[index(m)] != nullptr)
            typeAttachments[index(m)]->update();
        if (bit(model) || bit(mix))
            updateModuleCurve(m);
    }
}

void KSGrelvaneAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    if (!controlsReady)
        return;

    // Knobs fall through to the frame update; only band sliders are written to parameters here.
    for (int m = 0; m < 6; ++m)
    {
        if (slider == &bandSliders[index(m)])
        {
            constrainBandSlider(m);
            pushBandToParameters(m);
        }
    }

    // A dragged knob's picture follows at once, not only at the next tick.
    updateFrameIndices();
    repaint(drawnArea);
}

void KSGrelvaneAudioProcessorEditor::constrainBandSlider(int m)
{
    const auto mi = index(m);
    auto& band = bandSliders[mi];
    const band::Edges now{band.getMinValue(), band.getMaxValue()};
    const band::Edges last{lastBandLow[mi], lastBandHigh[mi]};
    // A value of 1 means the low thumb is being dragged and 2 the high one; with neither,
    // movedThumb works from the changed edges.
    const int dragged = band.getThumbBeingDragged();
    const auto moved = band::movedThumb(dragged == 1, dragged == 2, now, last);
    const auto constrained = band::constrain(now, last, moved);

    // The flag keeps pushBandToParameters from writing edges while this method sets them.
    bandUpdating[mi] = true;
    band.setMinAndMaxValues(constrained.low, constrained.high, juce::dontSendNotification);
    bandUpdating[mi] = false;

    // Read back from the slider, so the last edges hold the values the slider actually took (its
    // step is 1).
    lastBandLow[mi] = band.getMinValue();
    lastBandHigh[mi] = band.getMaxValue();
}

void KSGrelvaneAudioProcessorEditor::pushBandToParameters(int m)
{
    const auto mi = index(m);
    // Skips the write while the editor itself is moving the slider, so a sync from the parameters
    // is not written back to them.
    if (bandUpdating[mi])
        return;

    const auto& band = bandSliders[mi];
    const auto write = [this](const juce::String& id, float value)
    {
        if (auto* parameter = valueTreeState.getParameter(id))
        {
            const auto& range = parameter->getNormalisableRange();
            // Each value is snapped to a legal value before normalising. Writing the parameter
            // triggers parameterChanged on this thread, which schedules a resync.
            parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(value)));
        }
    };
    write(moduleLoID(m), static_cast<float>(band.getMinValue()));
    write(moduleHiID(m), static_cast<float>(band.getMaxValue()));
}

void KSGrelvaneAudioProcessorEditor::syncBandSliderFromParameters(int m)
{
    const auto mi = index(m);
    auto& band = bandSliders[mi];
    // The band rule turns the raw parameter values into edges the slider may show.
    const auto edges = band::fromParameters(plainValue(moduleLoID(m)), plainValue(moduleHiID(m)));

    bandUpdating[mi] = true;
    band.setMinAndMaxValues(edges.low, edges.high, juce::dontSendNotification);
    bandUpdating[mi] = false;

    lastBandLow[mi] = band.getMinValue();
    lastBandHigh[mi] = band.getMaxValue();
}

float KSGrelvaneAudioProcessorEditor::plainValue(const juce::String& parameterID) const
{
    // An unknown ID reads as 0.
    if (const auto* value = valueTreeState.getRawParameterValue(parameterID))
        return value->load();
    return 0.0f;
}

void KSGrelvaneAudioProcessorEditor::updateModuleCurve(int m)
{
    // The choice parameter's value is truncated to a model index.
    const int modelIndex = static_cast<int>(plainValue(moduleVarID(m)));
    auto& screen = moduleScreens[index(m)];
    screen.curve = preview::computeCurve([m, modelIndex](float x) { return evaluateModel(m, modelIndex, x); },
                                         plainValue(moduleMixID(m)));
    screen.repaint();
}

juce::String KSGrelvaneAudioProcessorEditor::getParamIDAt(juce::Point<int> position) const
{
    // Knobs are tested before band sliders, so a knob wins where the two overlap.
    for (std::size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i].isVisible() && knobs[i].getBounds().contains(position))
            return controlLayout[i].paramID;

    for (int m = 0; m < 6; ++m)
    {
        const auto& band = bandSliders[index(m)];
        const auto bounds = band.getBounds();
        if (band.isVisible() && bounds.contains(position))
            return position.x < bounds.getX() + bounds.getWidth() / 2 ? moduleLoID(m) : moduleHiID(m);
    }

    return {};
}

void KSGrelvaneAudioProcessorEditor::startMidiLearn()
{
    auto& learn = audioProcessor.midiLearn;
    learn.startLearning();

    // The overlay asks the editor which parameter lies under a point and what that parameter is
    // called.
    learnOverlay = std::make_unique<MidiLearnOverlay>(
        learn, [this](juce::Point<int> p) { return getParamIDAt(p); },
        [this](const juce::String& id)
        {
            auto* parameter = valueTreeState.getParameter(id);
            return parameter != nullptr ? parameter->getName(256) : juce::String();
        });
    addAndMakeVisible(*learnOverlay);
    // The overlay covers the whole window and goes to the front so that it receives the clicks.
    learnOverlay->setBounds(0, 0, getWidth(), getHeight());
    learnOverlay->toFront(true);

    // Deferred even on the message thread, so that the overlay is never
    // deleted from inside its own call into the manager; a call that arrives
    // after the window has closed finds nothing to do.
    learn.onStateChange = [safeThis = juce::Component::SafePointer<KSGrelvaneAudioProcessorEditor>(this)]
    {
        juce::MessageManager::callAsync(
            [safeThis]
            {
                if (auto* editor = safeThis.getComponent())
                    editor->learnStateChanged();
            });
    };
}

void KSGrelvaneAudioProcessorEditor::learnStateChanged()
{
    if (learnOverlay == nullptr)
        return;

    // Returning to Idle removes the overlay; any other state only refreshes its buttons.
    if (audioProcessor.midiLearn.learnState == MidiLearnManager::Idle)
        learnOverlay.reset();
    else
        learnOverlay->updateButtons();
}
