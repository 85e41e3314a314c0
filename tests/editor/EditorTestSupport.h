/*
 * Helpers for editor tests. render paints a component into an offscreen ARGB software image that
 * starts transparent. countPaintedPixels then counts the pixels with nonzero alpha, over the whole
 * image or over one area of it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace grelvane::test
{
// What a component paints over a transparent background, children included.
inline juce::Image render(juce::Component& component)
{
    // Width and height are raised to at least 1, so a component of zero size still gives a valid 1
    // x 1 image; the true argument clears it to transparent first.
    juce::Image image(juce::Image::ARGB, std::max(component.getWidth(), 1),
                      std::max(component.getHeight(), 1), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

inline int countPaintedPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int painted = 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    // The area is cut to the image first, so a rectangle partly outside counts only the overlap,
    // and one wholly outside counts 0.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0)
                ++painted;
    return painted;
}

inline int countPaintedPixels(const juce::Image& image)
{
    return countPaintedPixels(image, image.getBounds());
}
} // namespace grelvane::test
