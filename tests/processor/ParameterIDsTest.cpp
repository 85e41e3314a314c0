/*
 * Checks that each module id function builds its id from the zero-based module index plus one and
 * its own fixed suffix, so index 9 on moduleLoID gives m10lo.
 */
#include "processor/ParameterIDs.h"

#include <gtest/gtest.h>

TEST(ParameterIDs, ModuleIdentifiersCarryTheModuleNumber)
{
    using namespace grelvane;
    struct Case
    {
        juce::String (*make)(int);
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {moduleDriveID, 0, "m1drive"}, {moduleMixID, 1, "m2mix"}, {moduleOutID, 2, "m3out"},
        {moduleLoID, 3, "m4lo"},       {moduleHiID, 0, "m1hi"},   {moduleVarID, 5, "m6var"},
        {moduleDriveID, 6, "m7drive"}, {moduleLoID, 9, "m10lo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.make(c.index), c.expected);
}
