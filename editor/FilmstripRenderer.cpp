/*
 * Paints the image set's pictures and filmstrip frames into the window, in one of two ways. When
 * the context is scaled, each one is stretched straight into the context. Otherwise a KeptDraw
 * resamples it once into its own buffer, and each paint after that copies only the buffer's
 * non-blank tiles. placeFrame turns a frame index into a quarter image, a transform and a clip,
 * and both ways use it. NonBlankPart finds once per picture the opaque bounds of the shadow and
 * glow pictures, so keepPicture resamples only around them. setScale must run before paint, or
 * every rectangle is empty and nothing is drawn.
 */
#include "editor/FilmstripRenderer.h"

#include "editor/DesignLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int framesPerQuarter = 32;
// Four quarters of 32 frames make the last index 127, the upper limit placeFrame clamps every
// frame to.
constexpr int lastFrame = 4 * framesPerQuarter - 1;

// Below this the glow is not drawn at all.
constexpr float glowThreshold = 0.001f;

// x and w scale by sx, y and h by sy, with no rounding, so the rectangles stay exact for the
// transforms built from them.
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

// The transform that stretches a whole image over dest.
juce::AffineTransform stretching(const juce::Image& image, juce::Rectangle<float> dest)
{
    // Scales first, then translates, so the image's origin lands on dest's top-left. Example: a
    // 100 x 50 image into (10, 20, 200, 100) scales by 2 and 2, then (0, 0) goes to (10, 20) and
    // (100, 50) to (210, 120).
    return juce::AffineTransform::scale(dest.getWidth() / static_cast<float>(image.getWidth()),
                                        dest.getHeight() / static_cast<float>(image.getHeight()))
        .translated(dest.getX(), dest.getY());
}

// Where a frame of a strip lands: its quarter (null when nothing is drawn), the
// transform that moves the frame's column to dest and stretches it over dest,
// and the clip that hides the neighbouring frames.
struct FramePlacement
{
    const juce::Image* quarter = nullptr;
    juce::AffineTransform transform;
    juce::Rectangle<int> clip;
};

FramePlacement placeFrame(const Filmstrip& strip, int frame, juce::Rectangle<float> dest)
{
    frame = juce::jlimit(0, lastFrame, frame);
    // Example: frame 70 lies in quarter 70 / 32 = 2 at column 70 % 32 = 6.
    const auto& quarter = strip[static_cast<std::size_t>(frame / framesPerQuarter)];
    const int column = frame % framesPerQuarter;

    // Frames may be a fractional number of pixels wide.
    const float frameWidth = static_cast<float>(quarter.getWidth()) * (1.0f / framesPerQuarter);
    // A null quarter has width 0, so both tests catch it; the default placement's null quarter
    // tells callers to draw nothing.
    if (!quarter.isValid() || !(frameWidth > 0.0f))
        return {};

    // The column is first shifted to x = 0, then one frame's width is stretched to dest's width.
    // Example: 31.25-pixel frames at column 6 shift by -187.5, and a 62.5-wide dest gives sx = 2.
    // The clip, dest rounded to whole pixels, hides the neighbouring columns.
    const float sx = dest.getWidth() / frameWidth;
    const float sy = dest.getHeight() / static_cast<float>(quarter.getHeight());
    return {&quarter,
            juce::AffineTransform::translation(-static_cast<float>(column) * frameWidth, 0.0f)
                .scaled(sx, sy)
                .translated(dest.getX(), dest.getY()),
            dest.toNearestInt()};
}

// A pixel adds nothing to what it is drawn over exactly when all of its
// (premultiplied) components are 0. ARGB pixels only.
bool isBlank(const juce::Image::BitmapData& data, int x, int y)
{
    // Reads the four bytes of an ARGB pixel through memcpy, so the pixel pointer's alignment does
    // not matter.
    juce::uint32 pixel;
    std::memcpy(&pixel, data.getPixelPointer(x, y), sizeof(pixel));
    return pixel == 0;
}

juce::Rectangle<int> nonBlankBounds(const juce::Image& image)
{
    // isBlank reads four bytes per pixel, so any other format is treated as wholly non-blank.
    if (image.getFormat() != juce::Image::ARGB)
        return image.getBounds();

    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    // Starts from inverted bounds; if no pixel is found, right stays 0 and the result is an empty
    // rectangle. Rows are scanned in increasing order, so bottom can simply be the last row found
    // plus one.
    int left = data.width, right = 0, top = data.height, bottom = 0;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (!isBlank(data, x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = y + 1;
            }

    return right > 0 ? juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom)
                     : juce::Rectangle<int>();
}

// The tiles of an ARGB image that hold a pixel that is not blank, merged into
// rectangles.
juce::RectangleList<int> nonBlankTiles(const juce::Image& image)
{
    constexpr int tile = 32;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    // Rounds up so that a partial last tile is scanned too: a width of 100 gives 4 columns, the
    // last one 4 pixels wide (96..100).
    const int columns = (data.width + tile - 1) / tile;
    std::vector<bool> used(static_cast<std::size_t>(columns));

    juce::RectangleList<int> tiles;
    for (int top = 0; top < data.height; top += tile)
    {
        const int bottom = std::min(data.height, top + tile);
        for (int c = 0; c < columns; ++c)
        {
            const int right = std::min(data.width, (c + 1) * tile);
            bool any = false;
            // Scanning a tile stops at its first non-blank pixel; one is enough to mark it.
            for (int y = top; y < bottom && !any; ++y)
                for (int x = c * tile; x < right && !any; ++x)
                    any = !isBlank(data, x, y);
            used[static_cast<std::size_t>(c)] = any;
        }

        // Merges each run of used tiles in a row into one rectangle. Example: used 1, 1, 0, 1 in a
        // 100-wide image gives [0, 64) and [96, 100).
        for (int c = 0; c < columns;)
        {
            const int first = c;
            while (c < columns && used[static_cast<std::size_t>(c)])
                ++c;
            if (c > first)
                tiles.addWithoutMerging(juce::Rectangle<int>::leftTopRightBottom(
                    first * tile, top, std::min(data.width, c * tile), bottom));
            else
                ++c;
        }
    }
    // Merges the row rectangles, so that a tall visible area becomes fewer clip rectangles.
    tiles.consolidate();
    return tiles;
}
} // namespace

// Only recomputes the rectangles from the design; the kept draws notice the new rectangles through
// their changed transforms and areas on the next paint.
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

void FilmstripRenderer::paint(juce::Graphics& g)
{
    if (imageSet == nullptr)
        return;

    const auto& set = *imageSet;

    // Kept pixels are window pixels: a scaled context (a high-density display)
    // would resample them a second time, so there every picture is stretched
    // as it comes.
    const bool kept = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;

    // Shadows go first so that every control is drawn over them. Each module adds its three knob
    // shadows and the shadow of each slider thumb.
    paintPicture(g, kept, keptShadow, shadowPart, set.shadowBaseImage, fullRect, 1.0f);

    for (std::size_t m = 0; m < 6; ++m)
    {
        for (std::size_t k = 3 * m; k < 3 * m + 3; ++k)
            paintFrame(g, kept, keptKnobShadows[k], set.knobShadowStrips[k], knobFrames[k],
                       knobShadowRects[k]);

        // One shadow strip serves both thumbs, drawn at the low frame and at the high frame into
        // separate kept draws.
        paintFrame(g, kept, keptSliderShadows[2 * m], set.sliderShadowStrips[m], sliderLowFrames[m],
                   sliderShadowRects[m]);
        paintFrame(g, kept, keptSliderShadows[2 * m + 1], set.sliderShadowStrips[m], sliderHighFrames[m],
                   sliderShadowRects[m]);
    }

    // When the glow is skipped, keptGlow is not updated and not drawn.
    if (set.ledGreenImage.isValid() && glow > glowThreshold)
        paintPicture(g, kept, keptGlow, glowPart, set.ledGreenImage, glowRect, glow);

    // Each slider frame shows one thumb: two draws make the band.
    for (std::size_t m = 0; m < 6; ++m)
    {
        paintFrame(g, kept, keptSliders[2 * m], set.sliderStrips[m], sliderLowFrames[m], sliderRects[m]);
        paintFrame(g, kept, keptSliders[2 * m + 1], set.sliderStrips[m], sliderHighFrames[m], sliderRects[m]);
    }

    for (std::size_t k = 0; k < 18; ++k)
        paintFrame(g, kept, keptKnobs[k], set.knobStrips[k], knobFrames[k], knobRects[k]);

    for (std::size_t j = 0; j < 4; ++j)
        paintFrame(g, kept, keptSpecialKnobs[j], set.specialKnobStrips[j], specialKnobFrames[j],
                   specialKnobRects[j]);

    // The light's picture holds the unlit light in its left half and the lit
    // one in its right half; an odd last column is never shown.
    if (const auto& led = set.ledRedImage; led.isValid())
    {
        const int half = led.getWidth() / 2;
        // The light uses drawImage each time, with no kept draw. Example: a 41-pixel-wide picture
        // gives half = 20, so the lit half spans columns 20..39.
        drawImage(g, led.getClippedImage({ledOn ? half : 0, 0, half, led.getHeight()}), ledRect, 1.0f);
    }
}

void FilmstripRenderer::keepPicture(KeptDraw& kept, NonBlankPart& part, const juce::Image& picture,
                                    juce::Rectangle<float> dest)
{
    // An invalid picture has empty non-blank bounds, so it takes the same way out as a fully
    // transparent one.
    const auto& nonBlank = part.of(picture);
    if (nonBlank.isEmpty() || dest.isEmpty())
    {
        // Resetting the kept draw clears its visible tiles, so draw then paints nothing.
        kept.update({}, {}, {});
        return;
    }

    // Resampling spreads a source pixel over the window pixels within one
    // source pixel of it; the margin holds all of that.
    const auto toWindow = stretching(picture, dest);
    // The non-blank part plus a 2-pixel source margin is mapped into the window. It is rounded
    // outward, given one more window pixel, and limited to dest, so only that area is resampled
    // and kept.
    const auto area = nonBlank.expanded(2)
                          .getIntersection(picture.getBounds())
                          .toFloat()
                          .transformedBy(toWindow)
                          .getSmallestIntegerContainer()
                          .expanded(1)
                          .getIntersection(dest.getSmallestIntegerContainer());
    kept.update(picture, toWindow, area);
}

void FilmstripRenderer::paintPicture(juce::Graphics& g, bool kept, KeptDraw& draw, NonBlankPart& part,
                                     const juce::Image& picture, juce::Rectangle<float> dest, float opacity)
{
    if (!kept)
    {
        drawImage(g, picture, dest, opacity);
        return;
    }
    // update returns at once when picture, transform and area are unchanged, so a steady paint
    // only copies pixels.
    keepPicture(draw, part, picture, dest);
    draw.draw(g, opacity);
}

void FilmstripRenderer::paintFrame(juce::Graphics& g, bool kept, KeptDraw& draw, const Filmstrip& strip,
                                   int frame, juce::Rectangle<float> dest)
{
    if (!kept)
    {
        drawFrame(g, strip, frame, dest);
        return;
    }
    const auto placement = placeFrame(strip, frame, dest);
    // A frame with no quarter resets its kept draw, so the control's previous frame is not left
    // showing.
    if (placement.quarter == nullptr)
        draw.update({}, {}, {});
    else
        draw.update(*placement.quarter, placement.transform, placement.clip);
    draw.draw(g, 1.0f);
}

void FilmstripRenderer::drawImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                                  float opacity)
{
    if (!image.isValid())
        return;

    // The saved state keeps the opacity from reaching later draws.
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(juce::jlimit(0.0f, 1.0f, opacity));

    if (!g.isClipEmpty())
        g.drawImageTransformed(image, stretching(image, dest), false);
}

void FilmstripRenderer::drawFrame(juce::Graphics& g, const Filmstrip& strip, int frame,
                                  juce::Rectangle<float> dest)
{
    const auto placement = placeFrame(strip, frame, dest);
    if (placement.quarter == nullptr)
        return;

    const juce::Graphics::ScopedSaveState state(g);
    // The transform places the whole quarter, so this clip is what keeps the neighbouring frames
    // hidden.
    g.reduceClipRegion(placement.clip);
    if (!g.isClipEmpty())
        g.drawImageTransformed(*placement.quarter, placement.transform, false);
}

void FilmstripRenderer::KeptDraw::update(const juce::Image& newSource,
                                         const juce::AffineTransform& newToWindow,
                                         juce::Rectangle<int> newArea)
{
    // juce::Image equality compares the shared pixel data, not the pixels, so the same picture
    // with the same placement costs nothing.
    if (newSource == source && newToWindow == toWindow && newArea == area)
        return;

    source = newSource;
    toWindow = newToWindow;
    area = newArea;
    // Cleared before the early return below, so an empty or invalid draw leaves nothing visible.
    visible.clear();
    if (!source.isValid() || area.isEmpty())
    {
        pixels = {};
        return;
    }

    // A new frame of the same control: its buffer is reused, unless a copy of
    // this renderer shares it.
    if (pixels.getBounds() == area.withZeroOrigin() && pixels.getReferenceCount() == 1)
        pixels.clear(pixels.getBounds());
    else
        pixels = juce::Image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    {
        // The Graphics is scoped so that its drawing is finished before nonBlankTiles reads the
        // buffer.
        juce::Graphics g(pixels);
        // Shifting by minus area's origin puts area's top-left at the buffer's (0, 0).
        g.drawImageTransformed(
            source, toWindow.translated(static_cast<float>(-area.getX()), static_cast<float>(-area.getY())),
            false);
    }
    // The tiles are found in buffer coordinates and then moved to window coordinates, matching the
    // position where draw places the buffer.
    visible = nonBlankTiles(pixels);
    visible.offsetAll(area.getPosition());
}

void FilmstripRenderer::KeptDraw::draw(juce::Graphics& g, float opacity) const
{
    // Skips the save, clip and copy when nothing visible falls inside the current clip.
    if (visible.isEmpty() || !g.clipRegionIntersects(visible.getBounds()))
        return;

    const juce::Graphics::ScopedSaveState state(g);
    // Clipping to the visible tiles keeps the transparent parts of the buffer from being
    // composited.
    g.reduceClipRegion(visible);
    g.setOpacity(juce::jlimit(0.0f, 1.0f, opacity));
    if (!g.isClipEmpty())
        g.drawImageAt(pixels, area.getX(), area.getY());
}

const juce::Rectangle<int>& FilmstripRenderer::NonBlankPart::of(const juce::Image& newPicture)
{
    // The per-pixel scan runs only when the picture's pixel data changes, which happens once per
    // picture in practice.
    if (newPicture != picture)
    {
        picture = newPicture;
        bounds = picture.isValid() ? nonBlankBounds(picture) : juce::Rectangle<int>();
    }
    return bounds;
}
