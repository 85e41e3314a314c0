/*
 * Pixel measures for comparing captures of the plug-in's window: the share of lit pixels, the
 * largest colour difference, and regions given in 1920 × 1080 design units and scaled to the
 * captured size.
 */
#include "support/Captures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace grelvane::test
{
double litShare(const juce::Image& image, juce::Rectangle<int> area)
{
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            lit += image.getPixelAt(x, y).getPerceivedBrightness() > 0.08f ? 1 : 0;
    // max(1, …) makes an empty area give 0 rather than divide by zero.
    return static_cast<double>(lit) / static_cast<double>(std::max(1, area.getWidth() * area.getHeight()));
}

double litShare(const juce::Image& image)
{
    return litShare(image, image.getBounds());
}

int largestDifference(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            // Alpha is ignored; the result runs from 0 to 255 and is 0 for an empty area.
            largest = std::max({largest, std::abs(p.getRed() - q.getRed()),
                                std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
        }
    return largest;
}

std::vector<juce::Rectangle<int>> stillParts(juce::Rectangle<int> drawn)
{
    constexpr int cornerResizer = 20;
    // For a capture 960 wide the scale is 0.5, so the middle part spans x 350 to 610.
    const auto scale = static_cast<float>(drawn.getWidth()) / 1920.0f;
    std::vector<juce::Rectangle<int>> parts;
    for (const auto& [left, right] : {std::pair{0.0f, 200.0f}, {700.0f, 1220.0f}, {1720.0f, 1920.0f}})
        parts.push_back(juce::Rectangle<float>(left * scale, 0.0f, (right - left) * scale,
                                               static_cast<float>(drawn.getHeight()))
                            .toNearestInt()
                            .getIntersection(drawn.withZeroOrigin().withTrimmedBottom(cornerResizer)) +
                        drawn.getPosition());
    return parts;
}

void expectSamePictureRows(const juce::Image& a, const juce::Image& b)
{
    ASSERT_EQ(a.getBounds(), b.getBounds());
    // In design units, 1080 high.
    const int width = a.getWidth();
    const int height = a.getHeight();
    for (const auto& [top, bottom] : {std::pair{190, 425}, std::pair{540, 740}, std::pair{845, 1080}})
    {
        // Integer division: at a height of 540 the first band starts at row 95 and is 117 rows
        // high.
        const juce::Rectangle<int> band{0, top * height / 1080, width, (bottom - top) * height / 1080};
        EXPECT_LE(largestDifference(a, b, band), 2) << "rows from " << top;
    }
}
} // namespace grelvane::test
