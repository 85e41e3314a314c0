#include "editor/PaintedImages.h"

#include "editor/DesignLayout.h"

#include <cstring>

namespace
{
// True when all 128 frames of a strip are the same picture.
bool isStill(const Filmstrip& strip)
{
    const auto& first = strip[0];
    if (!first.isValid() || first.getWidth() % 32 != 0)
        return false;

    const juce::Image::BitmapData reference(first, juce::Image::BitmapData::readOnly);
    const auto frameBytes = static_cast<std::size_t>(first.getWidth() / 32 * reference.pixelStride);
    for (const auto& quarter : strip)
    {
        if (!quarter.isValid() || quarter.getBounds() != first.getBounds() ||
            quarter.getFormat() != first.getFormat())
            return false;

        const juce::Image::BitmapData pixels(quarter, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < first.getHeight(); ++y)
            for (std::size_t column = 0; column < 32; ++column)
                if (std::memcmp(pixels.getLinePointer(y) + column * frameBytes, reference.getLinePointer(y),
                                frameBytes) != 0)
                    return false;
    }
    return true;
}

// Drawn early, the knob shadows must not lie under any band slider shadow,
// which the renderer draws after some of them.
bool knobShadowsClearOfSliderShadows()
{
    for (const auto& k : grelvane::design::knobShadowRects)
        for (const auto& s : grelvane::design::sliderShadowRects)
            if (juce::Rectangle<float>(k.x, k.y, k.w, k.h)
                    .intersects(juce::Rectangle<float>(s.x, s.y, s.w, s.h)))
                return false;
    return true;
}
} // namespace

void PaintedImages::prepare(const ImageSet& sourceSet)
{
    source = &sourceSet;
    painted = sourceSet;
    painted.shadowBaseImage = {};

    knobShadowsBaked = knobShadowsClearOfSliderShadows();
    for (const auto& strip : sourceSet.knobShadowStrips)
        knobShadowsBaked = knobShadowsBaked && isStill(strip);
    if (knobShadowsBaked)
        for (auto& strip : painted.knobShadowStrips)
            strip = {};
}

juce::Image PaintedImages::makeBackground(int width, int height) const
{
    if (source == nullptr || width <= 0 || height <= 0)
        return {};

    const auto& set = *source;
    if (!set.baseImage.isValid() && !set.shadowBaseImage.isValid() && !knobShadowsBaked)
        return {};

    auto background = set.baseImage.isValid()
                          ? set.baseImage.rescaled(width, height, juce::Graphics::highResamplingQuality)
                          : juce::Image(juce::Image::RGB, width, height, true);
    // At the picture's own size that is the processor's picture itself, which
    // every window shares: the shadows go into a copy.
    if (background == set.baseImage)
        background = background.createCopy();

    // The renderer's own rectangles and draws, for the same pixels it would paint.
    FilmstripRenderer places;
    places.setScale(static_cast<float>(width) / grelvane::design::width,
                    static_cast<float>(height) / grelvane::design::height);

    juce::Graphics g(background);
    FilmstripRenderer::drawImage(g, set.shadowBaseImage, places.fullRect, 1.0f);
    if (knobShadowsBaked)
        for (std::size_t k = 0; k < set.knobShadowStrips.size(); ++k)
            FilmstripRenderer::drawFrame(g, set.knobShadowStrips[k], 0, places.knobShadowRects[k]);
    return background;
}
