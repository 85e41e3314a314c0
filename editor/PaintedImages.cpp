#include "editor/PaintedImages.h"

#include "editor/DesignLayout.h"

#include <cstring>

namespace
{
// The part of a picture that is not fully transparent, with a margin of
// transparent pixels kept round it, so that smoothing at its edges blends with
// transparency as it does in the whole picture. Empty when the picture is null
// or that part is the whole picture anyway.
juce::Rectangle<int> visibleArea(const juce::Image& image)
{
    if (!image.isValid() || image.getFormat() != juce::Image::ARGB)
        return {};

    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto* line = reinterpret_cast<const juce::PixelARGB*>(pixels.getLinePointer(y));
        for (int x = 0; x < image.getWidth(); ++x)
            if (line[x].getAlpha() != 0)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }

    if (right < 0)
        return {};
    const auto area = juce::Rectangle<int>::leftTopRightBottom(left, top, right + 1, bottom + 1)
                          .expanded(2)
                          .getIntersection(image.getBounds());
    return area == image.getBounds() ? juce::Rectangle<int>() : area;
}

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

    glowVisibleArea = visibleArea(sourceSet.ledGreenImage);
    if (!glowVisibleArea.isEmpty())
        painted.ledGreenImage = sourceSet.ledGreenImage.getClippedImage(glowVisibleArea);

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

void PaintedImages::placeGlow(FilmstripRenderer& renderer) const
{
    if (source == nullptr || glowVisibleArea.isEmpty())
        return;

    const auto whole = renderer.glowRect;
    const auto& glow = source->ledGreenImage;
    const float kx = whole.getWidth() / static_cast<float>(glow.getWidth());
    const float ky = whole.getHeight() / static_cast<float>(glow.getHeight());
    const auto part = glowVisibleArea.toFloat();
    renderer.glowRect = {whole.getX() + part.getX() * kx, whole.getY() + part.getY() * ky,
                         part.getWidth() * kx, part.getHeight() * ky};
}
