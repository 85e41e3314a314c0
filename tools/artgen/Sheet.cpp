// Looking at the drawn set: a contact sheet of every picture, and the whole
// window composed the way the editor paints it, with stand-ins for the
// components that draw over the pictures (screens, labels, preset name,
// spectrum), so the art can be judged in place.

#include "Artwork.h"
#include "Canvas.h"
#include "Geometry.h"

#include "editor/FilmstripRenderer.h"
#include "editor/ImageSet.h"

#include "engine/WaveshaperModels.h"
#include "presets/FactoryPresets.h"

#include <array>
#include <cmath>

namespace artgen
{
namespace
{
using Rect = juce::Rectangle<float>;

// Frames and whole pictures are drawn through FilmstripRenderer's own routines, so the sheet shows
// them as that renderer places them.
void drawFrame(juce::Graphics& g, const Filmstrip& strip, int frame, Rect dest)
{
    FilmstripRenderer::drawFrame(g, strip, frame, dest);
}

void drawWhole(juce::Graphics& g, const juce::Image& image, Rect dest)
{
    FilmstripRenderer::drawImage(g, image, dest, 1.0f);
}

// Loads whatever the folder holds. Rows for absent strips print "missing", and the later picture
// blocks check isValid.
ImageSet loadSet(const juce::File& resources)
{
    ImageSet set;
    set.loadFromFolder(resources);
    return set;
}

// Maps 0..1 onto frames by truncating proportion × 128, so each frame covers an equal 1/128 slice.
// 0.5 gives 64, and 1.0 gives 128, which is clamped to 127.
int frameOf(float proportion)
{
    return std::clamp(static_cast<int>(proportion * 128.0f), 0, 127);
}

// Divides by 127, so frame 127 maps to exactly 1.0. f · 128 / 127 lies in [f, f + 1) for f below
// 127, so frameOf(proportionOf(f)) gives back f.
float proportionOf(int frame)
{
    return static_cast<float>(frame) / 127.0f;
}

// Values above 1000 are shown in kHz with two decimals, so 4000 becomes "4.00 kHz"; 1000 itself
// stays "1000 Hz".
juce::String hertz(double v)
{
    return v > 1000.0 ? juce::String(v / 1000.0, 2) + " kHz" : juce::String(juce::roundToInt(v)) + " Hz";
}

// Mid-range settings that differ from control to control.
struct Settings
{
    // Frame numbers, 0..127: three knobs per module, four special knobs, and each module slider's
    // low and high edges.
    std::array<int, 18> knob{};
    std::array<int, 4> special{};
    std::array<int, 6> low{}, high{};
};

Settings previewSettings()
{
    Settings s;
    for (int k = 0; k < 18; ++k)
        s.knob[static_cast<size_t>(k)] = 22 + (k * 37) % 84;
    s.special = {18, 80, 96, 64};
    const double lows[6] = {80, 200, 35, 500, 120, 1200};
    const double highs[6] = {4000, 9000, 2500, 15000, 6000, 20000};
    for (size_t m = 0; m < 6; ++m)
    {
        // Band edges are chosen in hertz and turned into frames through bandProportion and
        // frameOf.
        s.low[m] = frameOf(bandProportion(lows[m]));
        s.high[m] = frameOf(bandProportion(highs[m]));
    }
    return s;
}

juce::String knobText(int slot, int frame)
{
    const float p = proportionOf(frame);
    // Slot 0 shows 0..24 dB, slot 1 shows 0..100 %, and any other slot shows −24..+24 dB. Frame 64
    // (p ≈ 0.504) gives "12.1 dB" in slot 0.
    switch (slot)
    {
        case 0:
            return juce::String(24.0f * p, 1) + " dB";
        case 1:
            return juce::String(100.0f * p, 1) + " %";
        default:
            return juce::String(-24.0f + 48.0f * p, 1) + " dB";
    }
}

juce::String specialText(int j, int frame)
{
    const float p = proportionOf(frame);
    // 0: 20 · 100^p, from 20 Hz to 2 kHz. 1: −100..+100 %. 2: 1000 · 20^p, from 1 to 20 kHz.
    // Otherwise the frames split in thirds: below 43 "Off", below 86 "2x", else "4x". The
    // preview's frame 18 on knob 0 gives about 38 Hz.
    switch (j)
    {
        case 0:
            return hertz(20.0 * std::pow(100.0, p));
        case 1:
            return juce::String(-100.0f + 200.0f * p, 1) + " %";
        case 2:
            return hertz(1000.0 * std::pow(20.0, p));
        default:
            return frame < 43 ? "Off" : (frame < 86 ? "2x" : "4x");
    }
}

// Scales x and width by sx and y and height by sy, so the window's aspect can differ from the
// design's.
Rect scaled(Rect r, float sx, float sy)
{
    return {r.getX() * sx, r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy};
}

void drawModuleScreen(juce::Graphics& g, Rect area, int module, float phase)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    const auto colour = accent(module);
    g.saveState();
    // Moving the origin lets the rest draw in local coordinates. saveState and restoreState put
    // the origin, colour and font back for the caller.
    g.setOrigin(area.getPosition().toInt());
    // The corner is 14% of the height, at most 6 px.
    const float r = std::min(0.14f * h, 6.0f);
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, r);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(64)));
    g.drawRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, r, 1.0f);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(230)));
    g.setFont(juce::Font(std::max(0.15f * h, 9.0f), juce::Font::bold));
    // The title box is h − 10 tall or 0.34h − 4, whichever is smaller.
    g.drawText(juce::String(grelvane::getAlgorithmName(module)).toUpperCase(), 9, 5, static_cast<int>(w - 18),
               std::min(static_cast<int>(h - 10), static_cast<int>(0.34f * h) - 4),
               juce::Justification::topLeft, false);

    // Layout: the height minus 12 px of margins, the top 0.34h for the title, then the graph from
    // what remains after up to 0.2h is kept free below it. Example: h = 150 gives full 138, top
    // 51, rest 87, graph 57, cy 85.5 and amplitude ≈ 25.1.
    const float full = std::max(h - 12.0f, 0.0f);
    const float top = std::min(full, 0.34f * h);
    const float rest = full - top;
    const float graph = rest - std::min(rest, 0.2f * h);
    // The graph takes 70% of the inner width, centred in it.
    const float gw = 0.7f * std::max(w - 20.0f, 0.0f);
    const float gx = 10.0f + (std::max(w - 20.0f, 0.0f) - gw) * 0.5f;
    const float cy = 6.0f + top + 0.5f * graph;
    const float amplitude = 0.44f * graph;
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(20)));
    g.fillRect(gx, std::floor(cy), gw, 1.0f);
    juce::Path sine, curve;
    for (int k = 0; k < 128; ++k)
    {
        const float t = static_cast<float>(k) / 127.0f;
        const float s = std::sin(juce::MathConstants<float>::twoPi * (t + phase));
        const juce::Point<float> a(gx + gw * t, cy - s * amplitude * 0.85f);
        // tanh(2.2s) / tanh(2.2) reaches exactly ±1 at the sine's peaks, so the flattened curve
        // spans the full amplitude, while the reference sine spans only 0.85 of it.
        const juce::Point<float> b(gx + gw * t, cy - std::tanh(2.2f * s) / std::tanh(2.2f) * amplitude);
        k == 0 ? sine.startNewSubPath(a) : sine.lineTo(a);
        k == 0 ? curve.startNewSubPath(b) : curve.lineTo(b);
    }
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(31)));
    g.strokePath(sine, juce::PathStrokeType(1.0f));
    // The curve is stroked twice: wide and faint, then narrow and bright.
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(76)));
    g.strokePath(curve, juce::PathStrokeType(2.6f));
    g.setColour(colour.brighter(0.3f));
    g.strokePath(curve, juce::PathStrokeType(1.3f));
    g.restoreState();
}

void drawTypeBox(juce::Graphics& g, Rect box, int module)
{
    const auto colour = accent(module);
    // A translucent black box showing model 0's name. The text is kept 30 px clear of the right
    // edge for the arrow, in a font 62% of the box height and at most 15 px.
    g.setColour(juce::Colour(0x8c000000));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(colour.withAlpha(0.35f));
    g.drawRoundedRectangle(box.reduced(0.5f), 3.0f, 1.0f);
    g.setColour(colour.brighter(0.2f));
    g.setFont(juce::Font(std::min(box.getHeight() * 0.62f, 15.0f)));
    g.drawText(grelvane::getModelName(module, 0), box.withTrimmedLeft(4.0f).withTrimmedRight(30.0f),
               juce::Justification::centredLeft, true);
    // The arrow zone is the last 30 px, reduced by 8 px on each side, which leaves 14 px for the
    // chevron.
    const auto arrowZone = box.withTrimmedLeft(box.getWidth() - 30.0f).reduced(8.0f, 0.0f);
    juce::Path arrow;
    arrow.startNewSubPath(arrowZone.getX() + 3.0f, arrowZone.getCentreY() - 2.0f);
    arrow.lineTo(arrowZone.getCentreX(), arrowZone.getCentreY() + 3.0f);
    arrow.lineTo(arrowZone.getRight() - 3.0f, arrowZone.getCentreY() - 2.0f);
    g.setColour(colour.withAlpha(0.8f));
    g.strokePath(arrow, juce::PathStrokeType(2.0f));
}

void drawSpectrum(juce::Graphics& g, Rect area)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    juce::Path line;
    // 201 points across the width on a log axis from 20 Hz to 20 kHz, the same mapping as the grid
    // in the magnitude panel's picture.
    for (int i = 0; i <= 200; ++i)
    {
        const float t = static_cast<float>(i) / 200.0f;
        // The level maps −100 dB to the bottom and 0 dB to the top, clamped to the area.
        const float f = 20.0f * std::pow(1000.0f, t);
        const float octaves = std::log2(f / 180.0f);
        // A parabola in octaves from 180 Hz, falling faster below it (1.4) than above (0.55), plus
        // a small wobble. At t = 0.5, f ≈ 632 Hz, 1.81 octaves up, so the curve sits at about
        // −27.8 dB before the wobble.
        const float db = -22.0f - 3.2f * octaves * octaves * (octaves > 0.0f ? 0.55f : 1.4f) +
                         4.0f * std::sin(t * 47.0f) * std::cos(t * 13.0f);
        const juce::Point<float> p(area.getX() + t * w,
                                   area.getY() + h - std::clamp((db + 100.0f) / 100.0f, 0.0f, 1.0f) * h);
        i == 0 ? line.startNewSubPath(p) : line.lineTo(p);
    }
    // The fill copies the line and closes it along the bottom of the area.
    auto fill = line;
    fill.lineTo(area.getRight(), area.getBottom());
    fill.lineTo(area.getX(), area.getBottom());
    fill.closeSubPath();
    const juce::Colour colour(0xff2a2a2e);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(56)));
    g.fillPath(fill);
    g.setColour(colour.darker(0.4f).withAlpha(static_cast<juce::uint8>(242)));
    g.strokePath(line, juce::PathStrokeType(1.6f));
}

void composeWindow(juce::Graphics& g, const ImageSet& set, int width, int height, float glow, bool clipLit)
{
    // Factors from design coordinates to the requested window size, used for the renderer and for
    // every rectangle drawn below.
    const float sx = static_cast<float>(width) / design::width;
    const float sy = static_cast<float>(height) / design::height;
    const auto settings = previewSettings();

    // What the editor paints: black, the rescaled base picture, then the renderer.
    g.fillAll(juce::Colours::black);
    // The base picture is drawn only if it loaded. It is stretched to the full window size without
    // keeping its aspect.
    if (set.baseImage.isValid())
        g.drawImageAt(set.baseImage.rescaled(width, height, juce::Graphics::highResamplingQuality), 0, 0);

    // The renderer keeps a pointer to set, which outlives it here because both belong to this
    // call.
    FilmstripRenderer renderer;
    renderer.imageSet = &set;
    renderer.setScale(sx, sy);
    renderer.knobFrames = settings.knob;
    renderer.specialKnobFrames = settings.special;
    renderer.sliderLowFrames = settings.low;
    renderer.sliderHighFrames = settings.high;
    renderer.ledOn = clipLit;
    renderer.glow = glow;
    renderer.paint(g);

    // Stand-ins for the components over the pictures.
    const auto labelFont = juce::Font(std::max(7.0f, 12.5f * sy));
    for (int m = 0; m < 6; ++m)
    {
        const auto screen = rect(design::moduleScreenRects[m]);
        // The screen rectangle is rounded to whole pixels, and each module's wave is shifted by
        // another 0.15 of a cycle.
        drawModuleScreen(g, scaled(screen, sx, sy).toNearestInt().toFloat(), m,
                         0.15f * static_cast<float>(m));
        // The type box is 36% across and 7% down the screen, 58% wide and 21% tall.
        drawTypeBox(
            g,
            scaled({screen.getX() + 0.36f * screen.getWidth(), screen.getY() + 0.07f * screen.getHeight(),
                    0.58f * screen.getWidth(), 0.21f * screen.getHeight()},
                   sx, sy),
            m);
        g.setFont(labelFont);
        g.setColour(accent(m).brighter(0.35f));
        // Turns a slider frame back into hertz as 20 + 19980 · p^(1/bandSkew), so frame 0 reads 20
        // Hz and frame 127 reads 20 kHz.
        const auto edge = [&](int frame)
        { return hertz(20.0 + 19980.0 * std::pow(proportionOf(frame), 1.0 / bandSkew)); };
        // The low edge sits at the screen's bottom-left and the high edge at its bottom-right,
        // each in a 120 × 17 box 20 px above the bottom.
        g.drawText(edge(settings.low[static_cast<size_t>(m)]),
                   scaled({screen.getX() + 12.0f, screen.getBottom() - 20.0f, 120.0f, 17.0f}, sx, sy),
                   juce::Justification::centredLeft);
        g.drawText(edge(settings.high[static_cast<size_t>(m)]),
                   scaled({screen.getRight() - 132.0f, screen.getBottom() - 20.0f, 120.0f, 17.0f}, sx, sy),
                   juce::Justification::centredRight);

        g.setColour(juce::Colour(0xff2a2a2e));
        for (int s = 0; s < 3; ++s)
        {
            const auto knob = knobRect(m, s);
            // Index 3m + s picks slot s of module m from the flat array of 18.
            g.drawText(knobText(s, settings.knob[static_cast<size_t>(3 * m + s)]),
                       scaled({knob.getX(), valueLabelRow(m), knob.getWidth(), 16.0f}, sx, sy),
                       juce::Justification::centred);
        }
    }
    for (int j = 0; j < 4; ++j)
    {
        const auto knob = rect(design::specialKnobRects[j]);
        // Value rows: y 694 for the first three special knobs, 828 for the selector at index 3.
        const float y = j == 3 ? 828.0f : 694.0f;
        g.drawText(specialText(j, settings.special[static_cast<size_t>(j)]),
                   scaled({knob.getX(), y, knob.getWidth(), 16.0f}, sx, sy), juce::Justification::centred);
    }

    // Presets are built on every call. The field shows preset 12 when there are more than twelve,
    // otherwise the first one, or "Default" when there are none.
    std::vector<grelvane::FactoryPreset> presets;
    grelvane::buildFactoryPresets(presets);
    const auto nameField = scaled(taskbarSlot(design::taskbarPresetSlot), sx, sy);
    g.setColour(juce::Colour(0xff222226));
    g.setFont(juce::Font(std::min(nameField.getHeight() * 0.62f, 15.0f)));
    g.drawText(presets.empty() ? juce::String("Default") : presets[presets.size() > 12 ? 12 : 0].name,
               nameField, juce::Justification::centred);

    // The spectrum's area is rounded to whole pixels, like the screens.
    drawSpectrum(g, scaled(rect(design::magnitudeRect), sx, sy).toNearestInt().toFloat());
}

void heading(juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setColour(juce::Colour(0xff202226));
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    // The box is 1800 px wide, enough for the sheet's longest heading.
    g.drawText(text, Rect(x, y, 1800.0f, 20.0f), juce::Justification::centredLeft);
}
} // namespace

bool writeWindowPreview(const juce::File& resources, const juce::File& file, int width, int height,
                        float glow, bool clipLit)
{
    const auto set = loadSet(resources);
    juce::Image image(juce::Image::RGB, width, height, true);
    {
        // The Graphics lives in its own scope, so it is gone before the image is written.
        juce::Graphics g(image);
        composeWindow(g, set, width, height, glow, clipLit);
    }
    return writePng(image, file);
}

bool writeContactSheet(const juce::File& resources, const juce::File& file)
{
    const auto set = loadSet(resources);
    // The sheet is 1960 px wide, and each strip is shown at seven frames spaced about 21 apart.
    constexpr int sheetWidth = 1960;
    const int frames[] = {0, 21, 42, 64, 85, 106, 127};
    constexpr float margin = 20.0f;

    // Rows: every strip at seven frames, each shadow strip at two, then the LED,
    // the glow, the base and the shading.
    struct Row
    {
        // Title printed above the row: the file name, with shadow strips prefixed "Shadows/".
        juce::String title;
        // Points into the loaded set, which outlives rows.
        const Filmstrip* strip;
        // The strip's design rectangle; only its size is used, as the size of each drawn frame.
        Rect design;
        bool shadow;
    };
    std::vector<Row> rows;
    for (size_t k = 0; k < 18; ++k)
        rows.push_back({design::knobFileNames[k], &set.knobStrips[k], rect(design::knobRects[k]), false});
    for (size_t j = 0; j < 4; ++j)
        rows.push_back({design::specialKnobFileNames[j], &set.specialKnobStrips[j],
                        rect(design::specialKnobRects[j]), false});
    for (size_t m = 0; m < 6; ++m)
        rows.push_back(
            {design::sliderFileNames[m], &set.sliderStrips[m], rect(design::sliderRects[m]), false});
    for (size_t k = 0; k < 18; ++k)
        rows.push_back({juce::String("Shadows/") + design::knobFileNames[k], &set.knobShadowStrips[k],
                        rect(design::knobShadowRects[k]), true});
    for (size_t m = 0; m < 6; ++m)
        rows.push_back({juce::String("Shadows/") + design::sliderFileNames[m], &set.sliderShadowStrips[m],
                        rect(design::sliderShadowRects[m]), true});

    // Strips go in two columns to keep the sheet compact.
    const float columnWidth = (sheetWidth - 3.0f * margin) * 0.5f;
    // Each column is (1960 − 3 · 20) / 2 = 950 px wide.
    std::vector<juce::Point<float>> places;
    float y = margin + 30.0f;
    float rowBottom = y;
    // Rows go in pairs. An even index starts a new line at the lowest bottom so far, and the odd
    // one after it shares that y. The line height is 22 px of label, the taller strip and a 14 px
    // gap.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int column = static_cast<int>(i % 2);
        if (column == 0)
            y = rowBottom;
        places.push_back({margin + static_cast<float>(column) * (columnWidth + margin), y});
        rowBottom = std::max(rowBottom, y + 22.0f + rows[i].design.getHeight() + 14.0f);
    }
    const float stripsBottom = rowBottom;
    // Room below the strips: 40 px for the heading, 300 px for the picture block, then the margin.
    const int height = static_cast<int>(stripsBottom + 40.0f + 300.0f + margin);

    juce::Image image(juce::Image::RGB, sheetWidth, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xffcfd1d4));
    heading(g, "Grelvane editor pictures: strips at frames 0, 21, 42, 64, 85, 106, 127; shadows at 0 and 127",
            margin, margin);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto p = places[i];
        g.setColour(juce::Colour(0xff303236));
        g.setFont(juce::Font(13.0f));
        // Quarter 0 of the strip: its width divided by framesPerQuarter gives one frame's width.
        // An invalid image prints "missing".
        const auto& q1 = (*row.strip)[0];
        const juce::String size = q1.isValid() ? juce::String(q1.getWidth() / framesPerQuarter) + " x " +
                                                     juce::String(q1.getHeight()) + " px frames"
                                               : juce::String("missing");
        g.drawText(row.title + "  (" + size + ")", Rect(p.x, p.y, columnWidth, 18.0f),
                   juce::Justification::centredLeft);
        float x = p.x;
        const float top = p.y + 22.0f;
        for (const int f : frames)
        {
            // Shadow rows draw only frames 0 and 127.
            if (row.shadow && f != 0 && f != 127)
                continue;
            const auto dest = Rect(x, top, row.design.getWidth(), row.design.getHeight());
            if (row.shadow)
            {
                // A pale backing under shadow frames lets their translucent shading show.
                g.setColour(juce::Colour(0xffe4e5e7));
                g.fillRect(dest);
            }
            drawFrame(g, *row.strip, f, dest);
            x += row.design.getWidth() + 8.0f;
            // Stops once the next frame would run past the column, so wide strips show fewer
            // frames.
            if (x + row.design.getWidth() > p.x + columnWidth)
                break;
        }
    }

    float x = margin;
    // The picture block starts 10 px below the lowest strip row.
    y = stripsBottom + 10.0f;
    heading(g, "LED_Red (unlit | lit, 4x), LED_Green over the badge area, Grelvane_Base, Grelvane_Shadow",
            margin, y);
    y += 30.0f;
    // Both clip-light cells (unlit and lit) are drawn at 4× over grey.
    if (set.ledRedImage.isValid())
    {
        g.setColour(juce::Colour(0xff808388));
        g.fillRect(Rect(x, y, static_cast<float>(set.ledRedImage.getWidth()) * 4.0f,
                        static_cast<float>(set.ledRedImage.getHeight()) * 4.0f));
        drawWhole(g, set.ledRedImage,
                  Rect(x, y, static_cast<float>(set.ledRedImage.getWidth()) * 4.0f,
                       static_cast<float>(set.ledRedImage.getHeight()) * 4.0f));
        x += static_cast<float>(set.ledRedImage.getWidth()) * 4.0f + margin;
    }
    if (set.ledGreenImage.isValid())
    {
        // The glow is drawn 480 px wide with its height kept to its aspect, over near-black.
        const Rect dest(x, y, 480.0f,
                        480.0f * static_cast<float>(set.ledGreenImage.getHeight()) /
                            static_cast<float>(set.ledGreenImage.getWidth()));
        g.setColour(juce::Colour(0xff101114));
        g.fillRect(dest);
        drawWhole(g, set.ledGreenImage, dest);
        x += dest.getWidth() + margin;
    }
    // The width left over is split between the base and the shading, each at 16:9, with a margin
    // between them.
    const float remaining = static_cast<float>(sheetWidth) - x - margin;
    const Rect baseDest(x, y, remaining * 0.5f - margin * 0.5f,
                        (remaining * 0.5f - margin * 0.5f) * 9.0f / 16.0f);
    drawWhole(g, set.baseImage, baseDest);
    const auto shadeDest = baseDest.translated(baseDest.getWidth() + margin, 0.0f);
    g.setColour(juce::Colours::white);
    // White under the shading picture makes its translucent darkening visible.
    g.fillRect(shadeDest);
    drawWhole(g, set.shadowBaseImage, shadeDest);
    return writePng(image, file);
}
} // namespace artgen
