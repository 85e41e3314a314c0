/*
 * Compares the built factory preset table, entry by entry, against a text reference list whose
 * path comes from GRELVANE_FACTORY_PRESET_FIXTURE. readFixture turns each line into a
 * FactoryPreset. It reports bad lines as non-fatal failures and keeps going. describe prints both
 * value lists when their lengths differ. Names, identifiers and values must match in the same
 * order, and the values are compared as exact floats with no tolerance.
 */
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Parses "<name>|<id>=<value>,<id>=<value>,..." per line. The decimals go
// straight to float so they round exactly as float literals in code do.
std::vector<grelvane::FactoryPreset> readFixture(const char* path)
{
    std::vector<grelvane::FactoryPreset> presets;
    std::ifstream in(path);
    // An unopened file yields an empty list, and the size assertion in the test then stops it.
    if (!in)
    {
        ADD_FAILURE() << "cannot open " << path;
        return presets;
    }

    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber)
    {
        const auto bar = line.find('|');
        // A line without '|' is reported and dropped, so the 250-entry count check also fails.
        if (bar == std::string::npos)
        {
            ADD_FAILURE() << "line " << lineNumber << ": no '|'";
            continue;
        }

        grelvane::FactoryPreset preset{juce::String(line.substr(0, bar)), {}};
        std::istringstream items(line.substr(bar + 1));
        for (std::string item; std::getline(items, item, ',');)
        {
            const auto equals = item.find('=');
            grelvane::PresetValue v;
            const char* last = item.data() + item.size();
            // A missing '=' becomes a failed parse result so both kinds of error share one report;
            // trailing text such as "1.5x" leaves ptr short of last and is reported too.
            const auto parsed = equals == std::string::npos
                                    ? std::from_chars_result{last, std::errc::invalid_argument}
                                    : std::from_chars(item.data() + equals + 1, last, v.value);
            if (parsed.ec != std::errc() || parsed.ptr != last)
                ADD_FAILURE() << "line " << lineNumber << ": bad item '" << item << "'";
            // When '=' is missing, substr(0, npos) keeps the whole item as the identifier.
            v.paramID = juce::String(item.substr(0, equals));
            preset.values.push_back(std::move(v));
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

std::string describe(const std::vector<grelvane::PresetValue>& values)
{
    std::ostringstream s;
    // Nine significant digits are enough to tell any two floats apart, so values that differ also
    // print differently.
    s.precision(9);
    for (const auto& v : values)
        s << v.paramID << '=' << v.value << ' ';
    return s.str();
}
} // namespace

TEST(FactoryPresetFixture, TableMatchesTheReferenceListExactly)
{
    const auto expected = readFixture(GRELVANE_FACTORY_PRESET_FIXTURE);
    ASSERT_EQ(expected.size(), 250u) << "the reference list itself is incomplete";

    std::vector<grelvane::FactoryPreset> table;
    grelvane::buildFactoryPresets(table);
    ASSERT_EQ(table.size(), expected.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& want = expected[i];
        const auto& got = table[i];
        SCOPED_TRACE("position " + std::to_string(i) + ", expected \"" + want.name.toStdString() + "\"");

        EXPECT_EQ(got.name, want.name);

        if (got.values.size() != want.values.size())
        {
            ADD_FAILURE() << "value lists differ in length\n  table:    " << describe(got.values)
                          << "\n  expected: " << describe(want.values);
            // Skips the per-value loop, which would otherwise index past the end of the shorter
            // list.
            continue;
        }
        for (size_t j = 0; j < got.values.size(); ++j)
        {
            EXPECT_EQ(got.values[j].paramID, want.values[j].paramID) << "value " << j;
            EXPECT_EQ(got.values[j].value, want.values[j].value)
                << "value " << j << " (" << want.values[j].paramID << ")";
        }
    }
}
