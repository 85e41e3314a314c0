#include "engine/WaveshaperModels.h"

#include <gtest/gtest.h>

TEST(WaveshaperCatalogue, ModelCounts)
{
    EXPECT_EQ(grelvane::getNumModels(2), 6);
    EXPECT_EQ(grelvane::getNumModels(-1), 10);
}
