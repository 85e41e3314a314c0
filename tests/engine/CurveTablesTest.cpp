/*
 * Pins the contents of the curve tables exactly. For each 200-entry table, it checks sampled
 * entries against exact values and checks sign and strict monotony across the whole table. For
 * each 4097-entry tube table, it checks sampled values, the flat stretches at both ends, a single
 * minimum and maximum, and the shape around the centre entry 2048. The expected data is built once
 * in static vectors by shortTables and tubeTables. Each test walks those vectors under
 * SCOPED_TRACE, so a failure names its table. Values are compared with EXPECT_EQ on floats, so a
 * change in even the last bit of a sampled entry fails.
 */
#include "engine/CurveTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

using namespace grelvane;

namespace
{
// One sampled entry and the exact float the table must hold there.
struct Row
{
    int entry;
    float value;
};

struct ShortTable
{
    const char* name;
    const std::array<float, 200>& table;
    // The test multiplies by direction, so "on the right side of zero" and "moving away from zero"
    // both become checks against zero.
    int direction; // +1 rises from 0, -1 falls from 0
    std::vector<Row> rows;
};

struct Extreme
{
    int entry;
    float value;
};

struct TubeTable
{
    const char* name;
    const std::array<float, 4097>& table;
    // With -1, the test checks only that entry 1 differs from entry 0.
    int bottomPlateauEnd; // last entry of the flat stretch at the bottom, or -1
    // With -1, the test checks only that the second-to-last entry differs from the last.
    int topPlateauStart;  // first entry of the flat stretch at the top, or -1
    // Each is an entry and its value. The test requires every other entry to be strictly above the
    // minimum and strictly below the maximum.
    Extreme minimum, maximum;
    std::vector<Row> rows;
};

// Pairs entries and values by position. It reads one value per entry, so each call gives 17 values
// for shortEntries or 21 for tubeEntries.
std::vector<Row> rowsAt(std::span<const int> entries, std::span<const float> values)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < entries.size(); ++i)
        rows.push_back({entries[i], values[i]});
    return rows;
}

// Dense near 0, plus the neighbours 142/143 and the last two entries 198/199.
constexpr int shortEntries[]{0, 1, 2, 5, 10, 20, 40, 60, 80, 100, 120, 142, 143, 160, 180, 198, 199};
// Distances to the centre halve on each side (1024, 1536, ... 2032 below and 2064 ... 3072 above),
// and the immediate neighbours 2047 and 2049 are included.
constexpr int tubeEntries[]{0,    512,  1024, 1536, 1792, 1920, 1984, 2016, 2032, 2047, 2048,
                            2049, 2064, 2080, 2112, 2176, 2304, 2560, 3072, 3584, 4096};

const std::vector<ShortTable>& shortTables()
{
    // A function-local static is built on first use and shared by every later call.
    static const std::vector<ShortTable> tables{
        {"coreCurve", coreCurve, +1,
         rowsAt(shortEntries, std::array{0.0f, 9.601744e-05f, 0.00019410203f, 0.00048349128f, 0.00096638984f,
                                         0.0019225196f, 0.0038042737f, 0.005645815f, 0.0074476996f,
                                         0.009210486f, 0.010934728f, 0.012787534f, 0.012870629f, 0.01426978f,
                                         0.01588168f, 0.01730128f, 0.017379280179739f})},
        {"asymCurvePos", asymCurvePos, -1,
         rowsAt(shortEntries, std::array{0.0f, -0.0010161543f, -0.0020325293f, -0.005082974f, -0.010171425f,
                                         -0.02036455f, -0.040814202f, -0.06134528f, -0.08195366f,
                                         -0.10263471f, -0.12338321f, -0.14627741f, -0.14731969f, -0.16505823f,
                                         -0.18597059f, -0.20482525f, -0.2058735191822052f})},
        {"asymCurveNeg", asymCurveNeg, +1,
         rowsAt(shortEntries,
                std::array{0.0f, 0.001015818f, 0.0020311838f, 0.0050745676f, 0.01013782f, 0.020230316f,
                           0.0402789f, 0.060145114f, 0.07982859f, 0.099329226f, 0.11864713f, 0.13968612f,
                           0.1406372f, 0.15673606f, 0.17550808f, 0.19224831f, 0.19317404925823212f})},
        {"ratioCurveA", ratioCurveA, +1,
         rowsAt(shortEntries,
                std::array{0.0f, 0.0051002656f, 0.010382984f, 0.025780076f, 0.05141974f, 0.10166098f,
                           0.19893329f, 0.29230797f, 0.3820709f, 0.46835732f, 0.5511846f, 0.6381969f,
                           0.6420462f, 0.70603347f, 0.77760154f, 0.8307751f, 0.8333206176757812f})},
        {"ratioCurveB", ratioCurveB, +1,
         rowsAt(shortEntries,
                std::array{0.0f, 0.0036526474f, 0.00844937f, 0.021087581f, 0.042703312f, 0.085721135f,
                           0.17165723f, 0.25741926f, 0.34301126f, 0.42843375f, 0.5136869f, 0.60727f,
                           0.6115189f, 0.6836859f, 0.76843226f, 0.8445598f, 0.8487851023674011f})},
        {"ratioCurveC", ratioCurveC, +1,
         rowsAt(shortEntries,
                std::array{0.0f, 0.022161618f, 0.044248074f, 0.109675795f, 0.15605217f, 0.15759958f,
                           0.16078411f, 0.16396354f, 0.16698036f, 0.16874956f, 0.16941123f, 0.17002447f,
                           0.17005189f, 0.17051566f, 0.17105407f, 0.17152713f, 0.17155297100543976f})},
    };
    return tables;
}

const std::vector<TubeTable>& tubeTables()
{
    // For analogTube2Curve, the sampled entries 0 to 1024 all equal the bottom plateau value, and
    // 3072 to 4096 equal the top one, which agrees with plateau bounds 1214 and 2882.
    static const std::vector<TubeTable> tables{
        {"analogTube1Curve",
         analogTube1Curve,
         -1,
         -1,
         {1716, -0.9827736f},
         {3310, 2.4871306f},
         rowsAt(tubeEntries,
                std::array{-0.881009f,  -0.8726033f,  -0.8929985f,  -0.9270718f,   -0.9454059f,
                           -0.6353706f, -0.35133952f, -0.18229827f, -0.092539206f, -0.0058383634f,
                           0.0f,        0.005879981f, 0.09476185f,  0.19106747f,   0.38574794f,
                           0.7664044f,  1.4122833f,   2.2169557f,   2.4616501f,    2.4498603f,
                           2.436486f})},
        {"analogTube2Curve",
         analogTube2Curve,
         1214,
         2882,
         {1939, -0.3221851f},
         {2462, 0.8153589f},
         rowsAt(tubeEntries,
                std::array{-0.29020575f, -0.29020575f, -0.29020575f, -0.28618717f, -0.2941778f,
                           -0.3175346f,  -0.2760228f,  -0.16738148f, -0.08953187f, -0.0058403984f,
                           0.0f,         0.005882923f, 0.09615312f,  0.19304319f,  0.3699157f,
                           0.62985384f,  0.7992639f,   0.8023789f,   0.8005236f,   0.8005236f,
                           0.8005236f})},
        {"analogTube3Curve",
         analogTube3Curve,
         1760,
         2336,
         {2011, -0.11161108f},
         {2191, 0.2824704f},
         rowsAt(tubeEntries,
                std::array{-0.10053816f, -0.10053816f,  -0.10053816f, -0.10053816f, -0.10031383f,
                           -0.09927987f, -0.10477096f,  -0.11001403f, -0.0777288f,  -0.0058401604f,
                           0.0f,         0.0059201685f, 0.09567219f,  0.17333813f,  0.2605816f,
                           0.2736508f,   0.2769391f,    0.2773314f,   0.2773314f,   0.2773314f,
                           0.2773314f})},
    };
    return tables;
}
} // namespace

TEST(CurveTables, ShortTablesKeepTheirRowsSignAndDirection)
{
    for (const auto& t : shortTables())
    {
        SCOPED_TRACE(t.name);
        for (const auto& row : t.rows)
            EXPECT_EQ(t.table[static_cast<size_t>(row.entry)], row.value) << "entry " << row.entry;

        for (size_t i = 0; i < t.table.size(); ++i)
        {
            // Entry 0 is 0.0 in each table, and this check lets it through.
            EXPECT_GE(t.table[i] * static_cast<float>(t.direction), 0.0f) << "entry " << i;
            if (i > 0)
            {
                // This is strict, so two equal neighbours anywhere fail. For asymCurvePos,
                // (-0.0010161543 - 0) * -1 > 0 passes.
                EXPECT_GT((t.table[i] - t.table[i - 1]) * static_cast<float>(t.direction), 0.0f)
                    << "entry " << i;
            }
        }
    }
}

TEST(CurveTables, TubeTablesKeepTheirRowsPlateausAndExtremes)
{
    for (const auto& t : tubeTables())
    {
        SCOPED_TRACE(t.name);
        const auto& table = t.table;
        // Takes an int index so that the plateau and extreme bounds, which are ints, can be used
        // directly.
        const auto at = [&table](int i) { return table[static_cast<size_t>(i)]; };
        const int last = static_cast<int>(table.size()) - 1;

        for (const auto& row : t.rows)
            EXPECT_EQ(at(row.entry), row.value) << "entry " << row.entry;

        // Flat exactly over the stretch and not one entry further.
        const int bottomEnd = std::max(t.bottomPlateauEnd, 0);
        // For analogTube2Curve, entries 0 to 1214 must equal entry 0 and entry 1215 must differ.
        // With -1, bottomEnd becomes 0, so only entry 1 is checked.
        for (int i = 0; i <= bottomEnd; ++i)
            EXPECT_EQ(at(i), at(0)) << "entry " << i;
        EXPECT_NE(at(bottomEnd + 1), at(0));

        // With -1, the loop checks only the last entry against itself, and the next check requires
        // entry 4095 to differ.
        const int topStart = t.topPlateauStart < 0 ? last : t.topPlateauStart;
        for (int i = topStart; i <= last; ++i)
            EXPECT_EQ(at(i), at(last)) << "entry " << i;
        EXPECT_NE(at(topStart - 1), at(last));

        // The extremes are the table's own, reached at their entries alone.
        EXPECT_EQ(at(t.minimum.entry), t.minimum.value);
        EXPECT_EQ(at(t.maximum.entry), t.maximum.value);
        // Strict comparisons make each extreme unique: a second entry equal to the minimum or
        // maximum fails. For analogTube1Curve, -0.9827736 at 1716 must lie below, for example,
        // -0.9454059 at 1792.
        for (int i = 0; i <= last; ++i)
        {
            if (i != t.minimum.entry)
            {
                EXPECT_GT(at(i), t.minimum.value) << "entry " << i;
            }
            if (i != t.maximum.entry)
            {
                EXPECT_LT(at(i), t.maximum.value) << "entry " << i;
            }
        }

        // Through zero at the centre with a slope of about one on each side.
        EXPECT_EQ(at(2048), 0.0f);
        // Slope is the entry difference divided by 24 / 4096 = 0.005859375. For analogTube1Curve,
        // 0.0058383634 / 0.005859375 ≈ 0.9964 below the centre and 0.005879981 / 0.005859375 ≈
        // 1.0035 above it, both within 0.02 of 1.
        const float step = 24.0f / 4096.0f;
        EXPECT_NEAR((at(2048) - at(2047)) / step, 1.0f, 0.02f);
        EXPECT_NEAR((at(2049) - at(2048)) / step, 1.0f, 0.02f);
        // Together with the centre check, this means the table is zero only at entry 2048,
        // negative below it and positive above it.
        for (int i = 0; i < 2048; ++i)
            EXPECT_LT(at(i), 0.0f) << "entry " << i;
        for (int i = 2049; i <= last; ++i)
            EXPECT_GT(at(i), 0.0f) << "entry " << i;
    }
}
