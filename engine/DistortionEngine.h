#pragma once

#include "engine/DistortionModule.h"
#include "engine/EngineControls.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// The whole signal path: low cut, high cut, focus shelf, optional 2x or 4x
// oversampling around six distortion modules in series, tone tilt and a DC
// blocker.
//
// Threads. prepare() and process() run on one thread at a time (the host never
// overlaps them). Every setter, and reset(), may be called from any thread at
// any time, process() included: a setter clamps its value and publishes it
// through an atomic word, and process() applies what changed at the start of
// the next block, on the audio thread. The setters and process() take no lock
// and allocate nothing; the models' antiderivative tables are built once for
// the whole program, so a model change only swaps a pointer and a change of
// oversampling factor only re-prepares the modules' filters and smoothers.
//
// Work that cannot change the output is skipped: an idle module (mix resting
// at 0) only keeps its state in step, idle modules whose crossovers would run
// alike share one computation, and shelves at a neutral setting whose state
// is at rest are not run. Samples that are not finite never outlive the
// block: when a block leaves any state or output sample that is not finite,
// the engine clears its state and those samples become 0.
class DistortionEngine
{
public:
    static constexpr int numModules = 6;
    static constexpr int maxChannels = DistortionModule::maxChannels;

    DistortionEngine();
    ~DistortionEngine();

    DistortionEngine(const DistortionEngine&) = delete;
    DistortionEngine& operator=(const DistortionEngine&) = delete;

    // Builds the oversamplers, prepares every filter and module and computes
    // all coefficients and the latency from the stored settings. Does not call
    // onLatencyChanged: read getLatencySamples() afterwards.
    void prepare(double sampleRate, int maxBlockSize, int numChannels);

    // Processes the buffer in place (only after prepare). Settings changed
    // since the last call take effect at its start, an oversampling change
    // first (it re-prepares the modules), then the newest value of every other
    // setting, each as its setter would have applied it. A buffer longer than the
    // prepared block size is processed in pieces of at most that size;
    // channels beyond those given to prepare (and beyond two) are left alone.
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    // The latency of the oversampling factor in use, in host-rate samples; 0
    // before the first prepare and without oversampling.
    int getLatencySamples() const noexcept;

    // Clears every filter, oversampler, module and DC blocker state and lets
    // the ramps land on their targets, as when the host stops and restarts
    // its transport; the settings stay. Takes effect at the start of the next
    // block; any thread.
    void reset() noexcept;

    // With false, every stage runs in full even where that cannot change the
    // output (for tests and measurements); the output is the same either way.
    void setShortcuts(bool enabled) noexcept { shortcuts.store(enabled, std::memory_order_relaxed); }

    // With true, a step too short for the anti-aliasing difference quotient
    // takes the model itself at its midpoint rather than its quick form (for
    // tests and measurements: the quick form stays within a millionth of the
    // model's scale, and nothing else differs).
    void setExactMidpoints(bool exact) noexcept { exactMidpoints.store(exact, std::memory_order_relaxed); }

    // Called, on the thread that changed the factor, after every change of the
    // oversampling factor while prepared. Assign it before the engine is shared.
    std::function<void()> onLatencyChanged;

    // Global settings: Hz, Hz, -100..100, 0..100.
    void setLowCut(float hz) noexcept;
    void setHighCut(float hz) noexcept;
    void setTone(float amount) noexcept;
    void setFocus(float amount) noexcept;

    // 0 or less: off, 1: 2x, 2 or more: 4x.
    void setOversampling(int choice);

    // Module settings, for a module index 0..5 (not checked): drive and output
    // in dB, mix as a fraction 0..1, band edges in Hz, model index. The band
    // edges are kept as requested and go through the band rule against the
    // module rate whenever the request or the rate changes, so the edges in
    // use do not depend on the order of a band and a factor change.
    void setModuleDrive(int module, float dB) noexcept;
    void setModuleMix(int module, float amount) noexcept;
    void setModuleOutput(int module, float dB) noexcept;
    void setModuleBand(int module, float loHz, float hiHz) noexcept;
    void setModuleModel(int module, int model) noexcept;

    // The stored settings, after the setters' clamps; any thread.
    float getLowCut() const noexcept { return lowCutHz.get(); }
    float getHighCut() const noexcept { return highCutHz.get(); }
    float getTone() const noexcept { return toneAmount.get(); }
    float getFocus() const noexcept { return focusAmount.get(); }
    int getOversamplingFactor() const noexcept { return oversamplingFactor.get(); }
    float getModuleDrive(int module) const noexcept { return controls(module).driveGain.get(); }
    float getModuleMix(int module) const noexcept { return controls(module).mixAmount.get(); }
    float getModuleOutput(int module) const noexcept { return controls(module).outputGain.get(); }
    // The band edges after the band rule at the current module rate.
    std::pair<float, float> getModuleBand(int module) const noexcept;
    int getModuleModel(int module) const noexcept
    {
        return controls(module).model.load(std::memory_order_acquire);
    }

    // The DC blocker's pole; read it on the thread that prepares.
    float getDcCoefficient() const noexcept { return dcCoefficient; }

    // A module as the audio thread sees it; read it on that thread.
    const DistortionModule& getModule(int module) const noexcept
    {
        return modules[static_cast<std::size_t>(module)];
    }

private:
    using Shelf =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    // What the setters of one module publish.
    struct ModuleControls
    {
        grelvane::CountedValue driveGain{1.0f};
        grelvane::CountedValue mixAmount{0.0f};
        grelvane::CountedValue outputGain{1.0f};
        grelvane::SharedBand band{20.0f, 20000.0f};
        std::atomic<int> model{0};
    };

    // What the audio thread last took over from the published settings.
    struct Applied
    {
        std::uint32_t lowCut = 0;
        std::uint32_t highCut = 0;
        std::uint32_t tone = 0;
        std::uint32_t focus = 0;
        int oversamplingFactor = 0;
        std::uint32_t oversamplingChanges = 0;
        std::uint32_t resets = 0;

        struct Module
        {
            std::uint32_t drive = 0;
            std::uint32_t mix = 0;
            std::uint32_t output = 0;
            std::uint64_t band = 0;
        };
        std::array<Module, numModules> modules{};
    };

    ModuleControls& controls(int module) noexcept { return moduleControls[static_cast<std::size_t>(module)]; }
    const ModuleControls& controls(int module) const noexcept
    {
        return moduleControls[static_cast<std::size_t>(module)];
    }

    double moduleRateForBandRule() const noexcept;

    void applyPendingChanges(bool everything) noexcept;
    void applyModuleChanges(int module, bool everything) noexcept;
    void updateLowCut(float hz) noexcept;
    void updateHighCut(float hz) noexcept;
    void updateFocus(float amount) noexcept;
    void updateTone(float amount) noexcept;
    void prepareModules() noexcept;
    void clearState() noexcept;
    void processPiece(juce::dsp::AudioBlock<float> block) noexcept;
    void processCutFilters(juce::dsp::AudioBlock<float>& block) noexcept;
    void processShelf(Shelf& shelf, bool& atRest,
                      const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void processModules(juce::dsp::AudioBlock<float>& block) noexcept;
    void processDcBlocker(juce::dsp::AudioBlock<float>& block) noexcept;
    void recoverFromNonFiniteValues(juce::dsp::AudioBlock<float>& block) noexcept;
    juce::dsp::Oversampling<float>* activeOversampler() const noexcept;

    // Published by the setters (any thread).
    grelvane::CountedChoice oversamplingFactor{2}; // a change undone before the next block still counts
    std::atomic<bool> prepared{false};
    std::atomic<double> hostSampleRate{44100.0};
    std::atomic<int> latency2x{0};
    std::atomic<int> latency4x{0};
    grelvane::CountedValue lowCutHz{20.0f};
    grelvane::CountedValue highCutHz{20000.0f};
    grelvane::CountedValue toneAmount{0.0f};
    grelvane::CountedValue focusAmount{0.0f};
    std::array<ModuleControls, numModules> moduleControls;
    std::atomic<std::uint32_t> resetRequests{0};
    std::atomic<bool> shortcuts{true};
    std::atomic<bool> exactMidpoints{false};

    // Owned by the thread that prepares and processes.
    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    int numChannels = 2;
    float dcCoefficient = 0.9995f;
    std::array<float, maxChannels> dcPrevInput{};
    std::array<float, maxChannels> dcPrevOutput{};
    Applied applied;
    bool skipNeutralStages = true; // the shortcuts, as this block sees them
    // Whether a shelf's state is known to be exactly 0: then a neutral shelf
    // passes its input unchanged and keeps it 0, so it need not run.
    bool focusAtRest = true;
    bool toneLowAtRest = true;
    bool toneHighAtRest = true;
    juce::dsp::StateVariableTPTFilter<float> lowCutFilter;
    juce::dsp::StateVariableTPTFilter<float> highCutFilter;
    Shelf focusShelf;
    Shelf toneLowShelf;
    Shelf toneHighShelf;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;
    std::array<DistortionModule, numModules> modules;
};
