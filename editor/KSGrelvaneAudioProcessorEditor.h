#pragma once

#include "editor/ControlLayout.h"
#include "editor/FilmstripRenderer.h"
#include "editor/PaintedImages.h"
#include "editor/ParameterBinding.h"
#include "editor/TaskbarComponent.h"
#include "editor/ui/MagnitudeDisplay.h"
#include "editor/ui/ModuleScreen.h"
#include "editor/ui/OverlayLookAndFeel.h"
#include "editor/ui/ParamValueLabel.h"
#include "midilearn/MidiLearnOverlay.h"
#include "processor/KSGrelvaneAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in window: a resizable 16:9 surface laid out in a 1920 x 1080
// design space. Pictures painted by the filmstrip renderer lie under invisible
// knobs and band sliders; value labels, module screens with their model
// choosers and curve previews, the spectrum, the preset bar and, while MIDI
// learn runs, the learn overlay lie over them.
//
// Threads. Everything runs on the message thread except parameterChanged,
// which the parameter tree calls on whichever thread changed one of the 24
// parameters the window listens to (host automation may do so on the audio
// thread). It only raises a flag there: no lock, no allocation, no message.
// The message thread handles the flags on its next turn when the change was
// its own, else on the next tick of the 33 ms timer. For the same reason the
// knobs and type boxes are bound to their parameters by bindings that the
// timer brings in step, not by listeners of the parameters.
class KSGrelvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer,
                                       public juce::AudioProcessorValueTreeState::Listener,
                                       public juce::Slider::Listener
{
public:
    KSGrelvaneAudioProcessorEditor(KSGrelvaneAudioProcessor& owner, juce::AudioProcessorValueTreeState& tree);
    ~KSGrelvaneAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // A design rectangle in window pixels, within the drawn area.
    juce::Rectangle<int> scaleDesignRect(float x, float y, float w, float h) const;
    juce::Rectangle<int> scaleDesignRect(const juce::Rectangle<float>& r) const;

    void updateFrameIndices();
    void updateValueLabels();
    void constrainBandSlider(int module);
    void pushBandToParameters(int module);
    void syncBandSliderFromParameters(int module);
    void updateModuleCurve(int module);

    // The parameter of the visible knob under a point, or the low or high edge
    // of the band slider under it (left or right half); empty elsewhere.
    juce::String getParamIDAt(juce::Point<int> position) const;

    // Starts learning and lays the learn overlay over the window.
    void startMidiLearn();

    // For tests and benchmarks: what the window shows and holds.
    const FilmstripRenderer& getRenderer() const noexcept { return renderer; }
    const juce::Image& getScaledBackground() const noexcept { return scaledBackground; }
    float getMeterLevel() const noexcept { return meterLevel; }
    int getClipHoldTicks() const noexcept { return clipHoldTicks; }
    const ControlLayoutEntry& getLayoutEntry(int knob) const
    {
        return controlLayout.at(static_cast<std::size_t>(knob));
    }
    juce::Slider& getKnob(int knob) { return knobs.at(static_cast<std::size_t>(knob)); }
    grelvane::ui::ParamValueLabel& getKnobLabel(int knob)
    {
        return knobLabels.at(static_cast<std::size_t>(knob));
    }
    juce::Slider& getBandSlider(int module) { return bandSliders.at(static_cast<std::size_t>(module)); }
    grelvane::ui::ParamValueLabel& getBandLabel(int module, int edge)
    {
        return bandLabels.at(static_cast<std::size_t>(module)).at(static_cast<std::size_t>(edge));
    }
    grelvane::ui::ModuleScreen& getModuleScreen(int module)
    {
        return moduleScreens.at(static_cast<std::size_t>(module));
    }
    juce::ComboBox& getTypeBox(int module) { return typeBoxes.at(static_cast<std::size_t>(module)); }
    TaskbarComponent& getTaskbar() noexcept { return taskbar; }
    grelvane::ui::MagnitudeDisplay* getMagnitudeDisplay() noexcept { return magnitudeDisplay.get(); }
    MidiLearnOverlay* getLearnOverlay() noexcept { return learnOverlay.get(); }

    static constexpr int timerPeriodMs = 33;
    static constexpr int clipHoldLength = 12;
    static constexpr int defaultWidth = 1120;
    static constexpr int defaultHeight = 630;
    static constexpr int minimumWidth = 768;
    static constexpr int minimumHeight = 432;
    static constexpr int maximumWidth = 1920;
    static constexpr int maximumHeight = 1080;

private:
    // Hands the parameter notifications of the message thread's own changes
    // to its next turn. Triggered on the message thread only: posting a
    // message locks the queue and may allocate.
    class NotificationHandOff final : public juce::AsyncUpdater
    {
    public:
        explicit NotificationHandOff(KSGrelvaneAudioProcessorEditor& e)
            : editor(e)
        {
        }
        void handleAsyncUpdate() override { editor.handlePendingNotifications(); }

    private:
        KSGrelvaneAudioProcessorEditor& editor;
    };

    static constexpr int numListened = 24; // lo, hi, var, mix of each module

    void createControls();
    void handlePendingNotifications();
    void learnStateChanged();
    int listenedIndexOf(const juce::String& parameterID) const noexcept;
    float plainValue(const juce::String& parameterID) const;

    juce::AudioProcessorValueTreeState& valueTreeState;
    KSGrelvaneAudioProcessor& audioProcessor;
    bool controlsReady = false;
    std::unique_ptr<MidiLearnOverlay> learnOverlay;
    // The processor's pictures, arranged for painting them every tick.
    PaintedImages paintedImages;
    FilmstripRenderer renderer;
    juce::Image scaledBackground;
    // Where the pictures are drawn and the controls laid out: the whole window
    // at the sizes it allows, a centred 16:9 part of one that a host forced
    // beyond them (layout::drawnArea). Outside it the window is black.
    juce::Rectangle<int> drawnArea;
    TaskbarComponent taskbar;
    std::array<ControlLayoutEntry, numLayoutKnobs> controlLayout;
    std::array<juce::Slider, numLayoutKnobs> knobs;
    std::array<std::unique_ptr<grelvane::ui::SliderBinding>, numLayoutKnobs> knobAttachments;
    std::array<grelvane::ui::ParamValueLabel, numLayoutKnobs> knobLabels;
    std::array<juce::Slider, 6> bandSliders;
    std::array<grelvane::ui::ModuleScreen, 6> moduleScreens;
    std::array<juce::ComboBox, 6> typeBoxes;
    std::array<std::unique_ptr<grelvane::ui::ComboBoxBinding>, 6> typeAttachments;
    std::array<std::array<grelvane::ui::ParamValueLabel, 2>, 6> bandLabels;
    std::array<bool, 6> bandUpdating{};
    std::array<double, 6> lastBandLow{};
    std::array<double, 6> lastBandHigh{};
    std::unique_ptr<grelvane::ui::MagnitudeDisplay> magnitudeDisplay;
    grelvane::ui::OverlayLookAndFeel overlayLookAndFeel;
    grelvane::ui::MenuComboLookAndFeel menuComboLookAndFeel;
    std::array<juce::Colour, 6> moduleColours;
    float meterLevel = 0.0f;
    int clipHoldTicks = 0;

    // The 24 identifiers listened to, made once so that matching a
    // notification builds no string: index 4 x module + (lo, hi, var, mix).
    std::array<juce::String, numListened> listenedIDs;
    // One bit per listened identifier, raised by parameterChanged on any thread.
    std::atomic<std::uint32_t> pendingNotifications{0};
    // The message thread as the timer last saw it (a plug-in host may move it).
    std::atomic<juce::Thread::ThreadID> messageThreadID{nullptr};
    // Notifications dropped while the window was not showing: the bands and
    // curves are read again once it shows.
    bool missedWhileHidden = false;
    NotificationHandOff notificationHandOff{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KSGrelvaneAudioProcessorEditor)
};
