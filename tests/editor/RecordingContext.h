/*
 * RecordingContext passes every graphics call to a software renderer, and on each image draw it
 * also appends a Draw to the public list, before the image is rendered. A stack of opacities
 * follows saveState and restoreState and transparency layers, so the opacity noted with a draw is
 * the one in force at that level. The clip is read from the renderer at the moment of the draw.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace grelvane::test
{
// Renders into an image like the framework's software renderer and also notes
// every image drawn, with the opacity and clip it was drawn with: some draws
// (an almost transparent glow) leave no trace in 8-bit pixels.
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    // A Draw holds the image's pixel data as a raw pointer, so draws of one image can be matched
    // by identity. The pointer does not keep that data alive.
    struct Draw
    {
        const juce::ImagePixelData* pixels;
        juce::Rectangle<int> imageBounds;
        juce::AffineTransform transform;
        float opacity;
        // The renderer's clip bounds as they were when the image was drawn.
        juce::Rectangle<int> clip;
    };

    explicit RecordingContext(const juce::Image& target)
        : inner(target)
    {
    }

    std::vector<Draw> draws;

    bool isVectorDevice() const override { return false; }
    void setOrigin(juce::Point<int> o) override { inner.setOrigin(o); }
    void addTransform(const juce::AffineTransform& t) override { inner.addTransform(t); }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle(const juce::Rectangle<int>& r) override { return inner.clipToRectangle(r); }
    bool clipToRectangleList(const juce::RectangleList<int>& r) override
    {
        return inner.clipToRectangleList(r);
    }
    void excludeClipRectangle(const juce::Rectangle<int>& r) override { inner.excludeClipRectangle(r); }
    void clipToPath(const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath(p, t); }
    void clipToImageAlpha(const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner.clipToImageAlpha(i, t);
    }
    bool clipRegionIntersects(const juce::Rectangle<int>& r) override
    {
        return inner.clipRegionIntersects(r);
    }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }

    void saveState() override
    {
        inner.saveState();
        // Copies the current entry, so changes made after the save are dropped on restore.
        opacities.push_back(opacities.back());
    }
    void restoreState() override
    {
        inner.restoreState();
        // The bottom entry is never popped, so an unmatched restore leaves the last opacity in
        // place and back() always has an element.
        if (opacities.size() > 1)
            opacities.pop_back();
    }
    void beginTransparencyLayer(float opacity) override
    {
        inner.beginTransparencyLayer(opacity);
        // Pushes a copy of the current entry, as saveState does; the layer's own opacity is not
        // put into it.
        opacities.push_back(opacities.back());
    }
    void endTransparencyLayer() override
    {
        inner.endTransparencyLayer();
        if (opacities.size() > 1)
            opacities.pop_back();
    }

    void setFill(const juce::FillType& f) override
    {
        inner.setFill(f);
        // A new fill replaces the current opacity with the fill's, so a later image draw notes it.
        opacities.back() = f.getOpacity();
    }
    void setOpacity(float o) override
    {
        inner.setOpacity(o);
        opacities.back() = o;
    }
    void setInterpolationQuality(juce::Graphics::ResamplingQuality q) override
    {
        inner.setInterpolationQuality(q);
    }

    void fillRect(const juce::Rectangle<int>& r, bool replace) override { inner.fillRect(r, replace); }
    void fillRect(const juce::Rectangle<float>& r) override { inner.fillRect(r); }
    void fillRectList(const juce::RectangleList<float>& r) override { inner.fillRectList(r); }
    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override { inner.fillPath(p, t); }
    void drawImage(const juce::Image& image, const juce::AffineTransform& t) override
    {
        // Recorded before rendering, so even a draw that leaves no visible pixels still appears in
        // the list.
        draws.push_back(
            {image.getPixelData(), image.getBounds(), t, opacities.back(), inner.getClipBounds()});
        inner.drawImage(image, t);
    }
    void drawLine(const juce::Line<float>& l) override { inner.drawLine(l); }
    void setFont(const juce::Font& f) override { inner.setFont(f); }
    const juce::Font& getFont() override { return inner.getFont(); }
    void drawGlyph(int glyph, const juce::AffineTransform& t) override { inner.drawGlyph(glyph, t); }

private:
    juce::LowLevelGraphicsSoftwareRenderer inner;
    // Starts with one entry at full opacity.
    std::vector<float> opacities{1.0f};
};
} // namespace grelvane::test
