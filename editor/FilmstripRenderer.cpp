#include "editor/FilmstripRenderer.h"

#include "editor/DesignLayout.h"

namespace
{
constexpr int framesPerQuarter = 32;
constexpr int lastFrame = 4 * framesPerQuarter - 1;

// Below this the glow is not drawn at all.
constexpr float glowThreshold = 0.001f;

juce::Rectangle<float> scaled(const grelvane::design::Rect& r, float sx, float sy)
{
    return {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
}

template <std::size_t N>
void scaleAll(std::array<juce::Rectangle<float>, N>& out, const grelvane::design::Rect (&design)[N], float sx,
              float sy)
{
    for (std::size_t i = 0; i < N; ++i)
        out[i] = scaled(design[i], sx, sy);
}
} // namespace

void FilmstripRenderer::setScale(float sx, float sy)
{
    namespace design = grelvane::design;

    scaleAll(knobRects, design::knobRects, sx, sy);
    scaleAll(specialKnobRects, design::specialKnobRects, sx, sy);
    scaleAll(sliderRects, design::sliderRects, sx, sy);
    ledRect = scaled(design::ledRect, sx, sy);
    glowRect = scaled(design::glowRect, sx, sy);
    scaleAll(knobShadowRects, design::knobShadowRects, sx, sy);
    scaleAll(sliderShadowRects, design::sliderShadowRects, sx, sy);
    fullRect = scaled(design::fullRect, sx, sy);
}

void FilmstripRenderer::paint(juce::Graphics& g) const
{
    if (imageSet == nullptr)
        return;

    const auto& set = *imageSet;

    drawImage(g, set.shadowBaseImage, fullRect, 1.0f);

    for (std::size_t m = 0; m < 6; ++m)
    {
        for (std::size_t k = 3 * m; k < 3 * m + 3; ++k)
            drawFrame(g, set.knobShadowStrips[k], knobFrames[k], knobShadowRects[k]);

        drawFrame(g, set.sliderShadowStrips[m], sliderLowFrames[m], sliderShadowRects[m]);
        drawFrame(g, set.sliderShadowStrips[m], sliderHighFrames[m], sliderShadowRects[m]);
    }

    if (set.ledGreenImage.isValid() && glow > glowThreshold)
        drawImage(g, set.ledGreenImage, glowRect, glow);

    // Each slider frame shows one thumb: two draws make the band.
    for (std::size_t m = 0; m < 6; ++m)
    {
        drawFrame(g, set.sliderStrips[m], sliderLowFrames[m], sliderRects[m]);
        drawFrame(g, set.sliderStrips[m], sliderHighFrames[m], sliderRects[m]);
    }

    for (std::size_t k = 0; k < 18; ++k)
        drawFrame(g, set.knobStrips[k], knobFrames[k], knobRects[k]);

    for (std::size_t j = 0; j < 4; ++j)
        drawFrame(g, set.specialKnobStrips[j], specialKnobFrames[j], specialKnobRects[j]);

    // The light's picture holds the unlit light in its left half and the lit
    // one in its right half; an odd last column is never shown.
    if (const auto& led = set.ledRedImage; led.isValid())
    {
        const int half = led.getWidth() / 2;
        drawImage(g, led.getClippedImage({ledOn ? half : 0, 0, half, led.getHeight()}), ledRect, 1.0f);
    }
}

void FilmstripRenderer::drawImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                                  float opacity)
{
    if (!image.isValid())
        return;

    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(juce::jlimit(0.0f, 1.0f, opacity));

    const auto transform =
        juce::AffineTransform::scale(dest.getWidth() / static_cast<float>(image.getWidth()),
                                     dest.getHeight() / static_cast<float>(image.getHeight()))
            .translated(dest.getX(), dest.getY());

    if (!g.isClipEmpty())
        g.drawImageTransformed(image, transform, false);
}

void FilmstripRenderer::drawFrame(juce::Graphics& g, const Filmstrip& strip, int frame,
                                  juce::Rectangle<float> dest)
{
    frame = juce::jlimit(0, lastFrame, frame);
    const auto& quarter = strip[static_cast<std::size_t>(frame / framesPerQuarter)];
    const int column = frame % framesPerQuarter;

    // Frames may be a fractional number of pixels wide.
    const float frameWidth = static_cast<float>(quarter.getWidth()) * (1.0f / framesPerQuarter);
    if (!quarter.isValid() || !(frameWidth > 0.0f))
        return;

    const float sx = dest.getWidth() / frameWidth;
    const float sy = dest.getHeight() / static_cast<float>(quarter.getHeight());

    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(dest.toNearestInt());

    // The frame's column is moved to dest's origin and stretched over dest;
    // the clip hides its neighbours.
    const auto transform = juce::AffineTransform::translation(-static_cast<float>(column) * frameWidth, 0.0f)
                               .scaled(sx, sy)
                               .translated(dest.getX(), dest.getY());

    if (!g.isClipEmpty())
        g.drawImageTransformed(quarter, transform, false);
}
