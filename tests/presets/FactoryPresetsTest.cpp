/*
 * Checks the factory preset table against itself: names and numbering, how many values each preset
 * sets, whether each identifier and value is legal, one-decimal rounding, how building behaves,
 * and a set of spot examples. table builds the list once in a function-local static, and most
 * tests read that shared copy. BuildingOnlyAppendsAndRepeatsExactly builds fresh lists to show
 * that buildFactoryPresets appends after existing entries and gives the same result every time.
 * presetParameters supplies the allowed range for each identifier of the six modules plus tone and
 * highCut.
 */
#include "presets/FactoryPresets.h"

#include "processor/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace
{
using grelvane::FactoryPreset;
using grelvane::PresetValue;

std::vector<FactoryPreset> buildTable()
{
    std::vector<FactoryPreset> list;
    grelvane::buildFactoryPresets(list);
    return list;
}

const std::vector<FactoryPreset>& table()
{
    // Built on the first call and reused afterwards; no test modifies it, so test order does not
    // matter.
    static const auto presets = buildTable();
    return presets;
}

void expectSame(const FactoryPreset& actual, const FactoryPreset& expected)
{
    SCOPED_TRACE(expected.name.toStdString());
    EXPECT_EQ(actual.name, expected.name);
    // An ASSERT in a void helper returns only from this helper, so a length mismatch skips the
    // value loop for this preset and the caller goes on to the next one.
    ASSERT_EQ(actual.values.size(), expected.values.size());
    for (size_t i = 0; i < expected.values.size(); ++i)
    {
        EXPECT_EQ(actual.values[i].paramID, expected.values[i].paramID) << "value " << i;
        EXPECT_EQ(actual.values[i].value, expected.values[i].value) << "value " << i;
    }
}

struct ParameterRange
{
    float min, max;
};

// What each identifier the table may use accepts; var is the module's model count.
std::map<juce::String, ParameterRange> presetParameters()
{
    // Model counts indexed by module 0..5; a module with 4 models accepts var values 0 to 3, and
    // one with 3 models accepts 0 to 2.
    const float modelCounts[] = {4, 2, 6, 3, 3, 3};
    std::map<juce::String, ParameterRange> ranges{{grelvane::toneID, {-100, 100}},
                                                  {grelvane::highCutID, {1000, 20000}}};
    for (int m = 0; m < 6; ++m)
    {
        ranges[grelvane::moduleDriveID(m)] = {0, 24};
        ranges[grelvane::moduleMixID(m)] = {0, 100};
        ranges[grelvane::moduleOutID(m)] = {-24, 24};
        // Both band edges share the 20 Hz to 20 kHz span; the legality test checks their order
        // separately.
        ranges[grelvane::moduleLoID(m)] = {20, 20000};
        ranges[grelvane::moduleHiID(m)] = {20, 20000};
        ranges[grelvane::moduleVarID(m)] = {0, modelCounts[m] - 1};
    }
    return ranges;
}
} // namespace

TEST(FactoryPresets, NamesCarryTheirThreeDigitPositionInTheTable)
{
    const auto& presets = table();
    ASSERT_EQ(presets.size(), 250u);
    std::set<juce::String> names;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& name = presets[i].name;
        // Index i must start with i + 1 padded to three digits and followed by " - ": index 0
        // gives "001 - " and index 249 gives "250 - ".
        EXPECT_EQ(name.substring(0, 6), juce::String(static_cast<int>(i) + 1).paddedLeft('0', 3) + " - ")
            << name;
        // Some title must follow the six-character prefix.
        EXPECT_GT(name.length(), 6) << name;
        names.insert(name);
    }
    // The set merges equal names, so a matching size means no name appears twice.
    EXPECT_EQ(names.size(), presets.size());
}

TEST(FactoryPresets, ValueCountsFollowTheSections)
{
    std::map<size_t, int> presetsWithCount;
    for (const auto& preset : table())
        ++presetsWithCount[preset.values.size()];

    // Counts of presets by number of values set: 1 with 3, 89 with 4, 3 with 5, 149 with 6 and 8
    // with 12, which add up to all 250.
    const std::map<size_t, int> expected{{3, 1}, {4, 89}, {5, 3}, {6, 149}, {12, 8}};
    EXPECT_EQ(presetsWithCount, expected);
    EXPECT_EQ(table()[241].name, "242 - Gentle Warmth");
    // The single three-value preset sits at index 241.
    EXPECT_EQ(table()[241].values.size(), 3u);
}

// Catches typos and misplaced columns: every identifier is one the table may
// set, every value lies in its parameter's range, every model index is a whole
// model of its module, and a band never ends below where it starts.
TEST(FactoryPresets, EveryValueIsALegalSettingOfItsParameter)
{
    const auto ranges = presetParameters();
    for (const auto& preset : table())
    {
        SCOPED_TRACE(preset.name.toStdString());
        std::map<juce::String, float> set;
        for (const auto& [id, value] : preset.values)
        {
            const auto range = ranges.find(id);
            ASSERT_NE(range, ranges.end()) << id;
            EXPECT_GE(value, range->second.min) << id;
            EXPECT_LE(value, range->second.max) << id;
            // Only model selectors must be whole numbers; std::floor leaves 2.0 unchanged but
            // turns 2.5 into 2, which fails the check.
            if (id.endsWith("var"))
            {
                EXPECT_EQ(value, std::floor(value)) << id;
            }
            // emplace returns false for an identifier already present, which catches a value set
            // twice.
            EXPECT_TRUE(set.emplace(id, value).second) << id << " set twice";
        }
        for (int m = 0; m < 6; ++m)
        {
            // A preset that sets a lo edge is expected to set the matching hi edge too, since
            // set.at throws if it is absent; lo must be strictly below hi.
            if (set.contains(grelvane::moduleLoID(m)))
            {
                EXPECT_LT(set.at(grelvane::moduleLoID(m)), set.at(grelvane::moduleHiID(m)));
            }
        }
    }
}

// The table lists decimals with one fractional digit; each value must be the
// float nearest to its decimal, including the computed output trims.
TEST(FactoryPresets, EveryValueIsTheFloatNearestToItsOneDecimalFigure)
{
    for (const auto& preset : table())
        for (const auto& [id, value] : preset.values)
        {
            char text[32];
            // Prints the value to one decimal and parses it back; 36.6f prints "36.6" and reads
            // back as the same float, while any value that is not the float nearest to a
            // one-decimal figure comes back different.
            std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
            EXPECT_EQ(value, std::strtof(text, nullptr)) << preset.name << " " << id;
        }
}

TEST(FactoryPresets, RepeatedModelTitlesStayDistinctByNumber)
{
    const char* intensities[] = {"Subtle", "Medium", "Hot", "Max"};
    for (int i = 0; i < 4; ++i)
    {
        // Indices 52..55 and 76..79 hold presets 053..056 and 077..080, which share the title
        // "Sine <intensity>"; both kinds end with model index 1, one on m4var and the other on
        // m6var.
        const auto& softClip = table()[static_cast<size_t>(52 + i)];
        const auto& foldback = table()[static_cast<size_t>(76 + i)];
        EXPECT_EQ(softClip.name, juce::String(53 + i).paddedLeft('0', 3) + " - Sine " + intensities[i]);
        EXPECT_EQ(foldback.name, juce::String(77 + i).paddedLeft('0', 3) + " - Sine " + intensities[i]);
        EXPECT_EQ(softClip.values.back().paramID, "m4var");
        EXPECT_EQ(foldback.values.back().paramID, "m6var");
        EXPECT_EQ(softClip.values.back().value, 1.0f);
        EXPECT_EQ(foldback.values.back().value, 1.0f);
    }
}

TEST(FactoryPresets, BuildingOnlyAppendsAndRepeatsExactly)
{
    std::vector<FactoryPreset> list;
    // A pre-existing entry must survive, because building appends after it instead of clearing the
    // list.
    grelvane::addFactoryPreset(list, "Kept", {{"tone", 1.0f}});
    grelvane::buildFactoryPresets(list);
    ASSERT_EQ(list.size(), 251u);
    EXPECT_EQ(list.front().name, "Kept");
    EXPECT_EQ(list[1].name, "001 - Warm Tube Subtle");

    // A second build into a cleared list must equal the shared table, value for value.
    list.clear();
    grelvane::buildFactoryPresets(list);
    ASSERT_EQ(list.size(), table().size());
    for (size_t i = 0; i < list.size(); ++i)
        expectSame(list[i], table()[i]);
}

TEST(FactoryPresets, ExamplePresetsHoldTheirListedValues)
{
    const FactoryPreset examples[] = {
        {"005 - Analog Tube I Subtle", {{"m1drive", 4}, {"m1mix", 28}, {"m1out", 0}, {"m1var", 1}}},
        {"051 - Cubic Hot", {{"m4drive", 15}, {"m4mix", 62}, {"m4out", -2.5f}, {"m4var", 0}}},
        {"084 - West Coast Max", {{"m6drive", 22}, {"m6mix", 82}, {"m6out", -4}, {"m6var", 2}}},
        {"085 - Vocal Warmth",
         {{"m1drive", 11.4f},
          {"m1mix", 30.8f},
          {"m1out", -1.4f},
          {"m1lo", 120},
          {"m1hi", 9000},
          {"m1var", 0}}},
        {"086 - Vocal Saturation",
         {{"m2drive", 8}, {"m2mix", 36.6f}, {"m2out", -1}, {"m2lo", 120}, {"m2hi", 9000}, {"m2var", 0}}},
        {"087 - Vocal Iron",
         {{"m3drive", 12.9f},
          {"m3mix", 35.2f},
          {"m3out", -1.5f},
          {"m3lo", 120},
          {"m3hi", 9000},
          {"m3var", 0}}},
        {"132 - Hats Fold",
         {{"m6drive", 5.1f},
          {"m6mix", 36.8f},
          {"m6out", -0.6f},
          {"m6lo", 3000},
          {"m6hi", 16000},
          {"m6var", 1}}},
        {"222 - Mix Bus Fold",
         {{"m6drive", 10}, {"m6mix", 36.4f}, {"m6out", -1.2f}, {"m6lo", 20}, {"m6hi", 20000}, {"m6var", 0}}},
        {"228 - Lo-Fi Tape",
         {{"m2drive", 12}, {"m2mix", 70}, {"m2out", -2}, {"m2var", 1}, {"highCut", 8000}}},
        {"232 - Warm Glue Bus",
         {{"m3drive", 6}, {"m3mix", 35}, {"m3out", -0.5f}, {"m3lo", 20}, {"m3hi", 20000}, {"m3var", 5}}},
        {"237 - Tube Air",
         {{"m1drive", 5}, {"m1mix", 30}, {"m1lo", 4000}, {"m1hi", 18000}, {"m1var", 2}, {"tone", 18}}},
        {"246 - Multiband 4",
         {{"m4drive", 9},
          {"m4mix", 35.4f},
          {"m4out", -1},
          {"m4lo", 20},
          {"m4hi", 800},
          {"m4var", 1},
          {"m1drive", 10.5f},
          {"m1mix", 36.3f},
          {"m1out", -1},
          {"m1lo", 800},
          {"m1hi", 20000},
          {"m1var", 3}}},
    };
    for (const auto& expected : examples)
        expectSame(table()[static_cast<size_t>(expected.name.getIntValue() - 1)], expected);
}
