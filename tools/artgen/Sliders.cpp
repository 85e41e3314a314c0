// Band slider thumbs: each frame holds one small aluminium thumb with the
// module's accent line; the editor draws a strip twice to show both band edges.

#include "Artwork.h"
#include "Canvas.h"
#include "Geometry.h"

#include <cmath>

namespace artgen
{
namespace
{
// Maps x linearly so that edge0 gives 0 and edge1 gives 1, clamps the result, then applies 3t² −
// 2t³ so the ramp has zero slope at both ends. For example, edges 0..6 with x = 3 give t = 0.5 and
// a result of 0.5. The two edges must differ.
float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A blurred box edge to edge: the soft shadow of a small rectangle.
float boxProfile(float x, float centre, float halfWidth, float sigma)
{
    // k = 1/(sigma·√2) turns a distance into the erf argument for a Gaussian of standard deviation
    // sigma. The difference of the two erfs is a box of width 2·halfWidth blurred by that
    // Gaussian: close to 1 well inside, 0.5 at each edge, falling to 0 outside.
    const float k = 1.0f / (sigma * 1.41421356f);
    return 0.5f * (std::erf((x - centre + halfWidth) * k) - std::erf((x - centre - halfWidth) * k));
}
} // namespace

// The frame size comes from the design rectangle, truncated to whole pixels. The paint lambda
// captures width, height and the accent colour by value, so the strip can outlive this call.
Strip sliderStrip(int module)
{
    const auto r = design::sliderRects[module];
    const int width = static_cast<int>(r.w);
    const int height = static_cast<int>(r.h);
    const auto colour = accent(module);

    return {
        design::sliderFileNames[module], width, height,
        [width, height, colour](juce::Image& quarter, int column, int frame)
        {
            // Column c of the quarter image is one frame, so its pixels start at c·width. The
            // ratio frame/127 feeds `thumbCentre` a position in which frame 127 reaches 1.0.
            const float left = static_cast<float>(column * width);
            const float x = left + thumbCentre(static_cast<float>(width), static_cast<float>(frame) / 127.0f);
            const float h = static_cast<float>(height);
            // The body is inset half a pixel at top and bottom so that its outline stroke stays
            // inside the frame.
            const juce::Rectangle<float> body(x - thumbWidth * 0.5f, 0.5f, thumbWidth, h - 1.0f);

            juce::Graphics g(quarter);
            // Clipping to this column stops a thumb near either end from spilling into the
            // neighbouring frame.
            g.reduceClipRegion(column * width, 0, width, height);

            g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff3f4f5), 0.0f, body.getY(),
                                                   juce::Colour(0xffa9adb3), 0.0f, body.getBottom(), false));
            g.fillRoundedRectangle(body, 3.0f);
            g.setColour(juce::Colour(0xff2c2e33).withAlpha(0.85f));
            g.drawRoundedRectangle(body.reduced(0.4f), 2.8f, 0.8f);
            g.setColour(juce::Colours::white.withAlpha(0.85f));
            g.drawLine(body.getX() + 2.5f, body.getY() + 1.3f, body.getRight() - 2.5f, body.getY() + 1.3f,
                       0.8f);

            // The accent line is drawn as a dark 3-px bar with a 2-px accent bar on top, inset by
            // 0.4 at each end, which leaves a thin dark rim around it.
            const float lineTop = body.getY() + 2.2f;
            const float lineBottom = body.getBottom() - 2.2f;
            g.setColour(colour.darker(0.5f));
            g.fillRoundedRectangle(juce::Rectangle<float>(x - 1.5f, lineTop, 3.0f, lineBottom - lineTop),
                                   1.2f);
            g.setColour(colour);
            g.fillRoundedRectangle(
                juce::Rectangle<float>(x - 1.0f, lineTop + 0.4f, 2.0f, lineBottom - lineTop - 0.8f), 1.0f);
        }};
}

// The shadow mask is rendered at a quarter of the design size, with a floor of 8×4 pixels. sx and
// sy map one mask pixel back to design units. For example, an area 100 units wide gives width 25
// and sx = 4.
Strip sliderShadowStrip(int module)
{
    const auto area = rect(design::sliderShadowRects[module]);
    const auto slider = rect(design::sliderRects[module]);
    const int width = std::max(8, static_cast<int>(std::lround(area.getWidth() / 4.0f)));
    const int height = std::max(4, static_cast<int>(std::lround(area.getHeight() / 4.0f)));
    const float sx = area.getWidth() / static_cast<float>(width);
    const float sy = area.getHeight() / static_cast<float>(height);

    return {design::sliderFileNames[module], width, height,
            [=](juce::Image& quarter, int column, int frame)
            {
                // The shadow centre is 1 unit right of the thumb and 2.6 below the slider's centre
                // line, so the shadow falls down and to the right.
                const float thumbX =
                    slider.getX() + thumbCentre(slider.getWidth(), static_cast<float>(frame) / 127.0f) + 1.0f;
                const float thumbY = slider.getCentreY() + 2.6f;
                Mask alpha(width, height);
                for (int y = 0; y < height; ++y)
                {
                    for (int x = 0; x < width; ++x)
                    {
                        // Each mask pixel is sampled at its centre, in design coordinates.
                        const float px = area.getX() + (static_cast<float>(x) + 0.5f) * sx;
                        const float py = area.getY() + (static_cast<float>(y) + 0.5f) * sy;
                        // edge is the distance to the nearest border of the shadow area.
                        // smoothstep over 6 units fades alpha to zero at that border, so the
                        // shadow never ends in a hard cut.
                        const float edge = std::min({px - area.getX(), area.getRight() - px, py - area.getY(),
                                                     area.getBottom() - py});
                        // The alpha is the product of two blurred box profiles, one for the
                        // thumb's width and one for the slider's height, both with sigma 3, scaled
                        // to a peak of 0.55 and faded near the border.
                        alpha.at(x, y) = 0.55f * boxProfile(px, thumbX, thumbWidth * 0.5f, 3.0f) *
                                         boxProfile(py, thumbY, slider.getHeight() * 0.5f, 3.0f) *
                                         smoothstep(0.0f, 6.0f, edge);
                    }
                }
                // The mask is painted at the column's offset so that each frame lands in its own
                // slot.
                paint(quarter, alpha, juce::Colour(0xff101014), 1.0f, column * width, 0);
            }};
}
} // namespace artgen
