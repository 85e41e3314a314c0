/*
 * Builds the 250 factory presets from four constant tables, always in the same order: every model
 * of every module at four intensities (84), each source with one flavour per module (138), the
 * hand-set presets (20) and the two-band presets (8). Each row becomes a list of parameter
 * identifiers and plain values. TableWriter numbers the presets in the order they are added, so a
 * preset's number is its position plus one. Only the parameters named are set;
 * PresetManager::loadFactoryPreset returns every parameter to its default before applying the
 * list.
 */
#include "presets/FactoryPresets.h"

#include "processor/ParameterIDs.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <span>

namespace grelvane
{
namespace
{
// Modules are written as in the parameter identifiers (1 to 6) throughout the
// tables below; the identifier functions take the 0-based index.

// Every model of every module at four intensities.
struct Intensity
{
    const char* name;
    float drive, mix, out;
};

// Drive, mix and output trim for a module. Each model of each module gets these four in this
// order, so one model covers four consecutive numbers.
constexpr Intensity intensities[] = {
    {"Subtle", 4.0f, 28.0f, 0.0f},
    {"Medium", 9.0f, 45.0f, -1.0f},
    {"Hot", 15.0f, 62.0f, -2.5f},
    {"Max", 22.0f, 82.0f, -4.0f},
};

// Four, two, six, three, three and three models make 21 in all, which with four intensities gives
// presets 001 to 084.
constexpr const char* tubeTitles[] = {"Warm Tube", "Analog Tube I", "Analog Tube II", "Analog Tube III"};
constexpr const char* tapeTitles[] = {"Magnetic Tape", "Studio Tape"};
constexpr const char* transformerTitles[] = {"Console I",  "Console II", "Console III",
                                             "Console IV", "UK 73",      "UK 4K"};
constexpr const char* softClipTitles[] = {"Cubic", "Sine", "Tanh"};
constexpr const char* hardClipTitles[] = {"Diode I", "Diode II", "Diode III"};
constexpr const char* foldbackTitles[] = {"Triangle", "Sine", "West Coast"};

// In module order; each list in model-index order.
constexpr std::array<std::span<const char* const>, 6> modelTitles{
    tubeTitles, tapeTitles, transformerTitles, softClipTitles, hardClipTitles, foldbackTitles};

// Sources, each with six flavours; a flavour's position is its module.
constexpr const char* flavours[] = {"Warmth", "Saturation", "Iron", "Drive", "Grit", "Fold"};

// One source's drive, mix and model index (var) for the flavour's module.
struct FlavourSetting
{
    float drive, mix;
    int var;
};

// lo and hi are the band limits in Hz, written to the module's low and high parameters.
struct Source
{
    const char* name;
    float lo, hi;
    FlavourSetting flavour[6];
};

// 23 sources times six flavours give presets 085 to 222, each source's six in module order; 085 is
// Vocal Warmth on module 1.
constexpr Source sources[] = {
    // clang-format off
    {"Vocal",       120,  9000,  {{11.4f, 30.8f, 0}, {8.0f,  36.6f, 0}, {12.9f, 35.2f, 0}, {9.1f,  44.5f, 0}, {8.6f,  54.2f, 0}, {7.6f,  33.0f, 0}}},
    {"Lead Vocal",  150,  11000, {{8.8f,  45.5f, 3}, {5.8f,  53.4f, 1}, {9.2f,  40.6f, 2}, {12.4f, 36.8f, 0}, {8.6f,  32.8f, 0}, {5.6f,  37.5f, 1}}},
    {"BGV",         200,  8000,  {{6.4f,  46.9f, 2}, {9.9f,  44.7f, 1}, {5.1f,  40.5f, 5}, {9.0f,  46.5f, 0}, {7.4f,  44.9f, 1}, {7.3f,  33.6f, 0}}},
    {"Kick",        40,   500,   {{9.8f,  45.3f, 2}, {8.8f,  42.4f, 1}, {10.0f, 45.5f, 4}, {11.8f, 48.6f, 1}, {7.9f,  44.1f, 1}, {12.7f, 34.7f, 1}}},
    {"Snare",       150,  6000,  {{9.2f,  53.8f, 1}, {9.7f,  45.3f, 0}, {11.3f, 32.3f, 0}, {6.4f,  44.5f, 1}, {8.4f,  45.6f, 2}, {10.6f, 41.6f, 0}}},
    {"Drums",       20,   20000, {{5.5f,  44.7f, 1}, {12.9f, 47.3f, 1}, {12.3f, 48.3f, 2}, {5.7f,  35.9f, 2}, {9.5f,  31.5f, 2}, {10.8f, 30.4f, 1}}},
    {"Drum Bus",    40,   16000, {{9.9f,  48.6f, 1}, {7.7f,  32.6f, 0}, {9.4f,  31.0f, 3}, {8.2f,  53.1f, 0}, {7.0f,  31.5f, 2}, {6.6f,  53.4f, 1}}},
    {"Hats",        3000, 16000, {{8.1f,  43.5f, 2}, {12.6f, 37.1f, 1}, {6.1f,  31.8f, 5}, {5.1f,  33.2f, 1}, {10.9f, 31.7f, 0}, {5.1f,  36.8f, 1}}},
    {"Bass",        40,   2000,  {{11.2f, 48.9f, 2}, {10.3f, 46.1f, 0}, {9.4f,  50.2f, 1}, {11.4f, 40.6f, 1}, {9.3f,  46.8f, 0}, {5.2f,  41.0f, 1}}},
    {"Sub Bass",    30,   300,   {{5.4f,  52.7f, 2}, {9.6f,  39.8f, 1}, {9.5f,  43.5f, 0}, {11.0f, 30.4f, 0}, {12.5f, 52.9f, 1}, {9.5f,  31.0f, 1}}},
    {"808",         30,   400,   {{12.8f, 46.9f, 1}, {7.6f,  32.3f, 0}, {11.0f, 33.1f, 1}, {7.0f,  53.8f, 2}, {7.4f,  48.4f, 2}, {12.6f, 52.7f, 1}}},
    {"Guitar",      80,   8000,  {{5.7f,  47.2f, 2}, {7.1f,  34.9f, 1}, {7.6f,  42.9f, 4}, {7.3f,  48.7f, 0}, {9.6f,  48.8f, 1}, {11.4f, 46.8f, 1}}},
    {"Elec Guitar", 100,  9000,  {{12.8f, 48.9f, 3}, {5.9f,  49.8f, 1}, {10.1f, 30.6f, 1}, {8.7f,  45.1f, 0}, {8.2f,  44.6f, 0}, {11.3f, 35.1f, 2}}},
    {"Acoustic",    100,  12000, {{12.8f, 46.0f, 0}, {6.7f,  42.9f, 1}, {11.4f, 47.2f, 4}, {11.0f, 52.5f, 2}, {7.2f,  40.3f, 0}, {11.2f, 54.0f, 2}}},
    {"Synth",       20,   20000, {{11.6f, 39.2f, 0}, {8.8f,  42.1f, 1}, {11.4f, 47.2f, 3}, {7.6f,  37.0f, 2}, {7.9f,  38.3f, 0}, {5.2f,  31.9f, 1}}},
    {"Bass Synth",  30,   1200,  {{7.1f,  42.9f, 2}, {12.4f, 30.2f, 1}, {10.4f, 30.8f, 0}, {6.3f,  39.9f, 1}, {5.6f,  48.2f, 1}, {11.1f, 54.7f, 1}}},
    {"Pad",         100,  12000, {{10.2f, 31.0f, 3}, {8.6f,  35.2f, 1}, {5.6f,  40.5f, 1}, {12.5f, 53.3f, 1}, {12.1f, 51.0f, 2}, {12.8f, 45.4f, 0}}},
    {"Keys",        80,   10000, {{8.4f,  41.9f, 0}, {12.0f, 32.7f, 0}, {7.0f,  52.1f, 5}, {9.9f,  33.9f, 0}, {6.2f,  39.9f, 0}, {5.4f,  47.4f, 0}}},
    {"Piano",       60,   12000, {{12.4f, 31.9f, 3}, {7.5f,  43.8f, 0}, {10.7f, 51.6f, 0}, {7.9f,  38.3f, 1}, {7.8f,  47.3f, 1}, {8.7f,  53.7f, 2}}},
    {"Brass",       200,  9000,  {{7.3f,  32.3f, 2}, {10.8f, 41.9f, 1}, {12.2f, 44.3f, 1}, {7.2f,  33.0f, 0}, {11.5f, 49.1f, 2}, {6.6f,  46.3f, 1}}},
    {"Strings",     150,  10000, {{8.9f,  36.6f, 2}, {10.0f, 47.6f, 0}, {7.0f,  43.9f, 2}, {10.4f, 31.4f, 0}, {9.9f,  49.1f, 1}, {10.3f, 54.5f, 0}}},
    {"Master",      20,   20000, {{12.4f, 45.4f, 3}, {10.2f, 39.3f, 1}, {12.4f, 52.0f, 5}, {6.2f,  43.0f, 2}, {8.5f,  30.9f, 2}, {8.0f,  47.3f, 2}}},
    {"Mix Bus",     20,   20000, {{10.2f, 43.8f, 2}, {9.0f,  33.8f, 1}, {6.4f,  43.5f, 3}, {12.7f, 41.3f, 1}, {9.6f,  52.4f, 0}, {10.0f, 36.4f, 0}}},
    // clang-format on
};

// A flavour's output trim: minus 0.12 dB per dB of drive, to the nearest tenth.
// Worked in double from the drive and converted once, so the result is the
// float nearest to its one-decimal value.
float flavourOut(float drive)
{
    // Drive 11.4 gives 11.4 × 0.12 × 10 = 13.68, rounded to 14, so -1.4. Drive 8.0 gives 9.6,
    // rounded to 10, so -1.0.
    return static_cast<float>(-std::round(static_cast<double>(drive) * 0.12 * 10.0) / 10.0);
}

// Presets with their own values, all on one module plus the global tone and high cut.
enum class Slot
{
    drive,
    mix,
    out,
    lo,
    hi,
    var,
    tone,
    highCut
};

// One slot and its plain value; the preset decides which module the slot means.
struct Setting
{
    Slot slot;
    float value;
};

struct LiteralPreset
{
    const char* title;
    int module;
    // Only the slots listed are set. Analog Sheen names no out, so its module's trim stays at the
    // default the loader restored.
    std::initializer_list<Setting> settings;
};

using enum Slot;

// Twenty presets, numbered 223 to 242, after the model and source tables.
constexpr LiteralPreset literalPresets[] = {
    // clang-format off
    {"Fuzz Face",         5, {{drive, 20}, {mix, 70},  {out, -4},    {var, 0}}},
    {"Wall of Fuzz",      5, {{drive, 24}, {mix, 85},  {out, -5},    {lo, 100},  {hi, 6000},  {var, 2}}},
    {"Octave Fold",       6, {{drive, 18}, {mix, 65},  {out, -3},    {var, 2}}},
    {"West Coast Lead",   6, {{drive, 14}, {mix, 55},  {out, -2},    {lo, 200},  {hi, 9000},  {var, 2}}},
    {"Ring Folder",       6, {{drive, 20}, {mix, 70},  {out, -3},    {lo, 300},  {hi, 8000},  {var, 0}}},
    {"Lo-Fi Tape",        2, {{drive, 12}, {mix, 70},  {out, -2},    {var, 1},   {highCut, 8000}}},
    {"Broken Radio",      5, {{drive, 16}, {mix, 80},  {out, -3},    {lo, 400},  {hi, 3000},  {var, 1}}},
    {"Telephone",         4, {{drive, 10}, {mix, 90},  {out, -2},    {lo, 500},  {hi, 3000},  {var, 2}}},
    {"Vintage Console",   3, {{drive, 8},  {mix, 45},  {out, -1},    {var, 4},   {tone, 15}}},
    {"Warm Glue Bus",     3, {{drive, 6},  {mix, 35},  {out, -0.5f}, {lo, 20},   {hi, 20000}, {var, 5}}},
    {"Crush Master",      5, {{drive, 9},  {mix, 30},  {out, -1.5f}, {var, 0}}},
    {"Analog Sheen",      1, {{drive, 6},  {mix, 35},  {var, 1},     {tone, 20}, {highCut, 18000}}},
    {"Studio Tape Glue",  2, {{drive, 7},  {mix, 40},  {out, -1},    {var, 1}}},
    {"Diode Bass Grit",   5, {{drive, 13}, {mix, 45},  {out, -2},    {lo, 40},   {hi, 1500},  {var, 0}}},
    {"Tube Air",          1, {{drive, 5},  {mix, 30},  {lo, 4000},   {hi, 18000}, {var, 2},   {tone, 18}}},
    {"Iron Low End",      3, {{drive, 11}, {mix, 50},  {out, -2},    {lo, 20},   {hi, 350},   {var, 1}}},
    {"Triangle Bite",     6, {{drive, 12}, {mix, 45},  {out, -2},    {lo, 500},  {hi, 10000}, {var, 0}}},
    {"Sine Shimmer",      6, {{drive, 8},  {mix, 35},  {out, -1},    {lo, 2000}, {hi, 14000}, {var, 1}}},
    {"Hard Wall",         5, {{drive, 24}, {mix, 100}, {out, -6},    {var, 2}}},
    {"Gentle Warmth",     1, {{drive, 3},  {mix, 22},  {var, 0}}},
    // clang-format on
};

// Maps a slot and a 1-based module to a parameter identifier. Tone and highCut are global, so they
// ignore the module. A drive slot on module 5 asks moduleDriveID for index 4.
juce::String slotID(Slot slot, int module)
{
    const int index = module - 1;
    switch (slot)
    {
        case drive:
            return moduleDriveID(index);
        case mix:
            return moduleMixID(index);
        case out:
            return moduleOutID(index);
        case lo:
            return moduleLoID(index);
        case hi:
            return moduleHiID(index);
        case var:
            return moduleVarID(index);
        case tone:
            return toneID;
        case highCut:
            return highCutID;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// Two-band presets: a low-band module L below 800 Hz and a high-band module H
// (L + 3, wrapping from 6 to 1) above it, each trimmed by -1 dB.
struct BandSetting
{
    int module;
    float drive, mix;
    int var;
};

struct MultibandPreset
{
    BandSetting low, high;
};

// Eight presets, 243 to 250. In each row the high module is the low one plus three, so 4 pairs
// with 1 and 6 with 3.
constexpr MultibandPreset multibandPresets[] = {
    {{1, 11.5f, 42.6f, 2}, {4, 11.8f, 47.5f, 1}}, //
    {{2, 10.1f, 34.4f, 0}, {5, 8.9f, 37.7f, 1}},  //
    {{3, 7.6f, 36.8f, 0}, {6, 6.9f, 45.6f, 2}},   //
    {{4, 9.0f, 35.4f, 1}, {1, 10.5f, 36.3f, 3}},  //
    {{5, 9.4f, 39.0f, 1}, {2, 7.6f, 48.3f, 1}},   //
    {{6, 8.1f, 48.4f, 0}, {3, 9.8f, 41.3f, 5}},   //
    {{1, 9.6f, 39.1f, 3}, {4, 11.3f, 30.3f, 1}},  //
    {{2, 6.1f, 38.7f, 1}, {5, 7.9f, 38.3f, 1}},   //
};

// The upper edge of the low band and the lower edge of the high band. The low band starts at 20
// and the high band ends at 20000.
constexpr float crossoverHz = 800.0f;
constexpr float multibandOut = -1.0f;

// One module's full band setting, in the order the presets apply them.
void appendBand(std::vector<PresetValue>& values, const BandSetting& band, float bandLow, float bandHigh,
                float trim)
{
    // Six values per module, the trim and both band edges included, so a two-band preset lists
    // twelve values.
    const int index = band.module - 1;
    values.push_back({moduleDriveID(index), band.drive});
    values.push_back({moduleMixID(index), band.mix});
    values.push_back({moduleOutID(index), trim});
    values.push_back({moduleLoID(index), bandLow});
    values.push_back({moduleHiID(index), bandHigh});
    values.push_back({moduleVarID(index), static_cast<float>(band.var)});
}

// Names each preset with its 1-based position in the table.
class TableWriter
{
public:
    // Holds the caller's list by reference; in buildFactoryPresets both the writer and the list
    // live through the whole call.
    explicit TableWriter(std::vector<FactoryPreset>& target)
        : list(target)
    {
    }

    void add(const juce::String& title, std::vector<PresetValue> values)
    {
        // Incremented first, so the first preset is 1, padded to "001"; the 250th reads "250 -
        // Multiband 8".
        ++number;
        addFactoryPreset(list, juce::String(number).paddedLeft('0', 3) + " - " + title, std::move(values));
    }

private:
    std::vector<FactoryPreset>& list;
    int number = 0;
};
} // namespace

void addFactoryPreset(std::vector<FactoryPreset>& list, juce::String name, std::vector<PresetValue> values)
{
    list.push_back({std::move(name), std::move(values)});
}

// Appends after whatever the list already holds, but numbering starts at 001 on each call, since
// the writer counts only what it adds.
void buildFactoryPresets(std::vector<FactoryPreset>& list)
{
    TableWriter table(list);

    // This loop runs over 0-based indices, while the source loop below counts modules from 1.
    for (int index = 0; index < 6; ++index)
    {
        const auto& titles = modelTitles[static_cast<size_t>(index)];
        // The model index becomes the var value; Studio Tape is model 1 of module 2 and sets var
        // 1.
        for (size_t model = 0; model < titles.size(); ++model)
            for (const auto& intensity : intensities)
                table.add(juce::String(titles[model]) + " " + intensity.name,
                          {{moduleDriveID(index), intensity.drive},
                           {moduleMixID(index), intensity.mix},
                           {moduleOutID(index), intensity.out},
                           {moduleVarID(index), static_cast<float>(model)}});
    }

    // The flavour's position picks both its setting and its name. Module 3 gives "Vocal Iron" with
    // drive 12.9, trim -1.5 and a band from 120 to 9000.
    for (const auto& source : sources)
        for (int module = 1; module <= 6; ++module)
        {
            const auto& setting = source.flavour[module - 1];
            std::vector<PresetValue> values;
            appendBand(values, {module, setting.drive, setting.mix, setting.var}, source.lo, source.hi,
                       flavourOut(setting.drive));
            table.add(juce::String(source.name) + " " + flavours[module - 1], std::move(values));
        }

    // Values are added in the order they are written in the row.
    for (const auto& preset : literalPresets)
    {
        std::vector<PresetValue> values;
        for (const auto& setting : preset.settings)
            values.push_back({slotID(setting.slot, preset.module), setting.value});
        table.add(preset.title, std::move(values));
    }

    // Counts the two-band presets alone, so their titles run from Multiband 1 to 8 while their
    // table numbers run from 243 to 250.
    int multibandNumber = 0;
    for (const auto& preset : multibandPresets)
    {
        std::vector<PresetValue> values;
        // Both bands use the same -1 trim, and the low band's values come first.
        appendBand(values, preset.low, 20.0f, crossoverHz, multibandOut);
        appendBand(values, preset.high, crossoverHz, 20000.0f, multibandOut);
        table.add("Multiband " + juce::String(++multibandNumber), std::move(values));
    }
}
} // namespace grelvane
