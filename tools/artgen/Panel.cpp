// The faceplate and the pictures that light it: the base picture, the soft
// shading over it, the backlit name (output glow) and the clip light.

#include "Artwork.h"
#include "Canvas.h"
#include "Geometry.h"

#include <cmath>

namespace artgen
{
namespace
{
using Rect = juce::Rectangle<float>;
using Point = juce::Point<float>;

// Size in pixels of the base picture. The face, cheek and seam rectangles below span exactly this
// area, and drawShadowBase draws the same area at a quarter of it, 480 x 270.
constexpr int baseWidth = 1920;
constexpr int baseHeight = 1080;

// Lettering colour shared by the engraved captions, the knob scale dots, the slider scale ticks
// and the magnitude grid; most of those uses lower its alpha.
const juce::Colour ink(0xff3b3e44);
// Fill for the preset bar's menu, save and arrow icons.
const juce::Colour iconInk(0xff34373c);

// Returns a path rather than drawing, so one shape can be filled and also fed to the shadow mask
// builders.
juce::Path rounded(Rect r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle(r, corner);
    return p;
}

// Hermite easing: t is x's place between the edges, clamped to 0..1, then shaped as 3t² − 2t³. The
// result is 0 at or below edge0, 1 at or above edge1, and flat at both ends; with edges 0 and 4, x
// = 1 gives t = 0.25 and 0.15625.
float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Soft shading painted only around a shape, so the masks stay small.
void paintDropShadow(juce::Image& image, const juce::Path& shape, float dx, float dy, float sigma,
                     juce::Colour colour)
{
    // The mask only covers the shape's bounds grown by three sigma plus two pixels, moved by the
    // offset and rounded out to whole pixels, which holds the blur's visible falloff. Example:
    // bounds at x 100, width 50, sigma 6, dx 0 grow by 20 on each side to x 80, width 90.
    const auto area =
        shape.getBounds().expanded(3.0f * sigma + 2.0f).translated(dx, dy).getSmallestIntegerContainer();
    // The offset is given relative to the mask's own origin, so dropShadow places the shifted
    // shape inside the small local area.
    const auto mask =
        dropShadow(shape, area.getWidth(), area.getHeight(), dx - static_cast<float>(area.getX()),
                   dy - static_cast<float>(area.getY()), sigma);
    // Painted back at the area's integer origin, so the local mask lines up with the shape in the
    // full picture.
    paint(image, mask, colour, 1.0f, area.getX(), area.getY());
}

void paintInnerShadow(juce::Image& image, const juce::Path& shape, float dx, float dy, float sigma,
                      juce::Colour colour)
{
    // An inner shadow stays inside the shape, so this area only needs the bounds plus a two-pixel
    // margin, with no room for the blur spread or the offset.
    const auto area = shape.getBounds().expanded(2.0f).getSmallestIntegerContainer();
    // A copy is moved into the mask's local coordinates, leaving the caller's path untouched; dx
    // and dy are passed unchanged as the shadow offset within it.
    juce::Path local(shape);
    local.applyTransform(juce::AffineTransform::translation(static_cast<float>(-area.getX()),
                                                            static_cast<float>(-area.getY())));
    const auto mask = innerShadow(local, area.getWidth(), area.getHeight(), dx, dy, sigma);
    paint(image, mask, colour, 1.0f, area.getX(), area.getY());
}

// Engraved lettering: dark in the groove, its lower edge catching the light.
void engrave(juce::Graphics& g, const juce::Path& text, juce::Colour colour = ink)
{
    // The light copy goes down first, 0.9 px lower, and the dark fill then covers all of it but a
    // sliver along each lower edge. Drawing them the other way round would lay the highlight over
    // the letters.
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.fillPath(text, juce::AffineTransform::translation(0.0f, 0.9f));
    g.setColour(colour);
    g.fillPath(text);
}

// Gives back an outline path, not drawn text, so engrave can fill it twice with an offset.
juce::Path caption(const juce::String& text, float centreX, float baseline, float height = 15.0f)
{
    return placeCentred(textOutline(text, captionFont(height), 0.12f), centreX, baseline);
}

// A bevelled edge: light along the top, shade along the bottom.
void bevel(juce::Graphics& g, Rect r, float corner, float lightAlpha, float shadeAlpha,
           float thickness = 1.2f)
{
    // The gradient is vertical, so only the y ends matter. It runs from light at the top edge to
    // shade at the bottom, and the transparent stop at 0.5 leaves the middle of the sides
    // unmarked.
    juce::ColourGradient edge(juce::Colours::white.withAlpha(lightAlpha), 0.0f, r.getY(),
                              juce::Colours::black.withAlpha(shadeAlpha), 0.0f, r.getBottom(), false);
    edge.addColour(0.5, juce::Colours::transparentWhite);
    g.setGradientFill(edge);
    // The stroke is centred on the rectangle reduced by half its thickness, so its outer edge lies
    // on r rather than half outside it.
    g.drawRoundedRectangle(r.reduced(thickness * 0.5f), corner, thickness);
}

// A recess cut into the panel: its upper lip shades the inside, its lower lip
// catches the light.
void recess(juce::Image& image, juce::Graphics& g, Rect r, float corner, juce::Colour top,
            juce::Colour bottom, float depth = 2.0f)
{
    // Layers in order: a gradient floor, an inner shadow dropped by depth with a blur of 1.2 ×
    // depth (2.5 gives 3.0), and last a lip stroked just outside the edge.
    const auto shape = rounded(r, corner);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillPath(shape);
    paintInnerShadow(image, shape, 0.0f, depth, depth * 1.2f, juce::Colours::black.withAlpha(0.55f));
    // The lip fades from dark at the top to bright at the bottom, with a clear stop at 0.55, so
    // the vertical sides get little of either.
    juce::ColourGradient lip(juce::Colours::black.withAlpha(0.30f), 0.0f, r.getY(),
                             juce::Colours::white.withAlpha(0.85f), 0.0f, r.getBottom(), false);
    lip.addColour(0.55, juce::Colours::transparentWhite);
    g.setGradientFill(lip);
    // Stroked half a pixel outside r, with the corner grown to match, so the lip sits on the rim
    // rather than over the floor.
    g.drawRoundedRectangle(r.expanded(0.5f), corner + 0.5f, 1.1f);
}

void screw(juce::Graphics& g, Point centre, float radius, juce::Colour head, float slotAngle)
{
    // Cast shadow: an ellipse 1.6 px wider than the head, nudged right and down.
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(Rect(radius * 2.0f + 1.6f, radius * 2.0f + 1.6f).withCentre(centre.translated(0.3f, 0.6f)));
    const auto body = Rect(radius * 2.0f, radius * 2.0f).withCentre(centre);
    // A diagonal gradient, brighter at the top-left and darker at the bottom-right, gives the head
    // its dome.
    g.setGradientFill(juce::ColourGradient(head.brighter(0.55f), body.getX(), body.getY(), head.darker(0.45f),
                                           body.getRight(), body.getBottom(), false));
    g.fillEllipse(body);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawEllipse(body.reduced(0.3f), 0.6f);
    // Two slots at right angles make a cross. Each one reaches 0.62 of the radius from the centre
    // on both sides.
    for (int i = 0; i < 2; ++i)
    {
        // Example: slotAngle 0.35 rad gives slots at 0.35 and 0.35 + π/2 ≈ 1.92 rad.
        const float a = slotAngle + static_cast<float>(i) * juce::MathConstants<float>::halfPi;
        const Point d(std::cos(a) * radius * 0.62f, std::sin(a) * radius * 0.62f);
        // The slot's far wall catches the light just below its dark floor.
        g.setColour(juce::Colours::white.withAlpha(0.35f));
        g.drawLine(juce::Line<float>(centre - d, centre + d), radius * 0.28f);
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        // The dark floor is slightly narrower and shifted up and left, so the light line drawn
        // first shows along its lower edge.
        g.drawLine(juce::Line<float>(centre - d + Point(-0.3f, -0.4f), centre + d + Point(-0.3f, -0.4f)),
                   radius * 0.26f);
    }
}

// A raised plate: its own layer, so the grain stays inside its rounded corners.
void plate(juce::Image& image, Rect r, float corner, std::uint32_t seed)
{
    // Two shadows: a wide soft one 4 px down and a tight contact shadow 1 px down.
    const auto shape = rounded(r, corner);
    paintDropShadow(image, shape, 0.0f, 4.0f, 6.0f, juce::Colours::black.withAlpha(0.30f));
    paintDropShadow(image, shape, 0.0f, 1.0f, 1.2f, juce::Colours::black.withAlpha(0.25f));

    const auto area = r.getSmallestIntegerContainer();
    // The layer is r rounded out to whole pixels and starts transparent. The translation puts that
    // area's top-left at the layer's origin, so the plate's design coordinates can be used as they
    // are.
    juce::Image layer(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics lg(layer);
        lg.addTransform(juce::AffineTransform::translation(static_cast<float>(-area.getX()),
                                                           static_cast<float>(-area.getY())));
        lg.setGradientFill(juce::ColourGradient(juce::Colour(0xffe6e7e9), 0.0f, r.getY(),
                                                juce::Colour(0xffd6d8db), 0.0f, r.getBottom(), false));
        lg.fillPath(shape);
    }
    // The grain is brushed over the whole layer before compositing. Each caller passes its own
    // seed.
    brush(layer, layer.getBounds(), seed, 0.018f);
    juce::Graphics g(image);
    // This context is separate from the caller's g, and all of the plate's drawing after the
    // shadows goes through it.
    g.drawImageAt(layer, area.getX(), area.getY());
    // The bevel and outline are drawn after the layer, so they sit over the grain.
    bevel(g, r, corner, 0.95f, 0.22f, 1.4f);
    g.setColour(juce::Colours::black.withAlpha(0.18f));
    // A thin dark outline 0.4 px outside the plate sets it off from the faceplate.
    g.drawRoundedRectangle(r.expanded(0.4f), corner + 0.4f, 0.8f);
}

// The product name, as lettering on the badge; the glow lights the same outline.
juce::Path wordmark()
{
    // The name and tagline are both placed from the badge: the name's baseline 92 px below its
    // top, the tagline's 124 px. drawNames and drawGlow call these same functions, so the painted
    // letters and their glow share one outline.
    const auto badge = nameBadge();
    return placeCentred(textOutline("GRELVANE", wordmarkFont(60.0f), 0.26f), badge.getCentreX(),
                        badge.getY() + 92.0f);
}

juce::Path tagline()
{
    const auto badge = nameBadge();
    return placeCentred(textOutline("MULTI-STAGE DISTORTION", captionFont(14.0f), 0.42f), badge.getCentreX(),
                        badge.getY() + 124.0f);
}

// The glass is the whole badge rectangle; drawNames sets its recess 6 px outside it.
Rect badgeGlass()
{
    return nameBadge();
}

// Centre of the clip light, used by its bezel and to place the CLIP caption.
Point ledCentre()
{
    return rect(design::ledRect).getCentre();
}

void drawFaceplate(juce::Image& image, juce::Graphics& g)
{
    // The face spans the gap between the cheeks, from x = cheekWidth to baseWidth − cheekWidth.
    const Rect face(cheekWidth, 0.0f, baseWidth - 2.0f * cheekWidth, baseHeight);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd9dbde), 0.0f, 0.0f, juce::Colour(0xffc3c6ca),
                                           0.0f, baseHeight, false));
    g.fillRect(face);
    // Grain is brushed over the whole face after its gradient fill.
    brush(image, face.toNearestInt(), 7U, 0.032f);

    // Left cheek at x 0, right at baseWidth − cheekWidth. The seed test gives the right cheek 11
    // and the left 13.
    for (const float x : {0.0f, baseWidth - cheekWidth})
    {
        const Rect cheek(x, 0.0f, cheekWidth, baseHeight);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a3c41), 0.0f, 0.0f, juce::Colour(0xff222427),
                                               0.0f, baseHeight, false));
        g.fillRect(cheek);
        brush(image, cheek.toNearestInt(), x > 0.0f ? 11U : 13U, 0.10f, false);
        // The cheek's rounded front edges.
        juce::ColourGradient roundOver(juce::Colours::white.withAlpha(0.10f), x, 0.0f,
                                       juce::Colours::black.withAlpha(0.25f), x + cheekWidth, 0.0f, false);
        // Horizontal gradient across each cheek: light at its left edge, clear from 15% to 85% of
        // the width, then shade at its right edge.
        roundOver.addColour(0.15, juce::Colours::white.withAlpha(0.0f));
        roundOver.addColour(0.85, juce::Colours::black.withAlpha(0.0f));
        g.setGradientFill(roundOver);
        g.fillRect(cheek);
    }
    // Seams between cheeks and faceplate; the right cheek's inner face is lit.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    // Dark seams 1.5 px wide: the left one straddles the face's left edge, and the right one
    // starts half a pixel before the right cheek.
    g.fillRect(Rect(cheekWidth - 1.0f, 0.0f, 1.5f, baseHeight));
    g.fillRect(Rect(baseWidth - cheekWidth - 0.5f, 0.0f, 1.5f, baseHeight));
    g.setColour(juce::Colours::white.withAlpha(0.20f));
    // A faint light strip just right of the right seam lights the right cheek's inner face.
    g.fillRect(Rect(baseWidth - cheekWidth + 1.0f, 0.0f, 1.2f, baseHeight));
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    // A light line just inside the left seam and one along the face's top edge; below, a dark line
    // along its bottom.
    g.fillRect(Rect(cheekWidth + 0.5f, 0.0f, 1.0f, baseHeight));
    g.fillRect(Rect(cheekWidth, 0.0f, face.getWidth(), 1.2f));
    g.setColour(juce::Colours::black.withAlpha(0.30f));
    g.fillRect(Rect(cheekWidth, baseHeight - 1.5f, face.getWidth(), 1.5f));

    // Four face screws sit inset 26 px from the face's corners, then four cheek screws are centred
    // in each cheek 70 px from the top and bottom. n runs on through both loops, so every screw
    // turns differently: the face screws get 0.35, 0.85, 1.35, 1.85, and the cheek screws (n 4..7)
    // get 3.0, 3.7, 4.4, 5.1.
    const float inset = 26.0f;
    int n = 0;
    for (const float x : {cheekWidth + inset, baseWidth - cheekWidth - inset})
        for (const float y : {inset, baseHeight - inset})
            screw(g, {x, y}, 7.0f, juce::Colour(0xffb9bcc1), 0.35f + 0.5f * static_cast<float>(n++));
    for (const float x : {cheekWidth * 0.5f, baseWidth - cheekWidth * 0.5f})
        for (const float y : {70.0f, baseHeight - 70.0f})
            screw(g, {x, y}, 6.5f, juce::Colour(0xff44474c), 0.2f + 0.7f * static_cast<float>(n++));
}

void drawModulePlates(juce::Image& image, juce::Graphics& g)
{
    // Six module plates with seeds 31 to 36, then the master and oversample plates with seeds 61
    // and 67.
    for (int m = 0; m < 6; ++m)
    {
        const auto r = modulePlate(m);
        plate(image, r, 12.0f, 31U + static_cast<std::uint32_t>(m));
        // The module's colour code along the plate's outer edge.
        const float x = isLeftColumn(m) ? r.getX() + 8.0f : r.getRight() - 12.0f;
        // The stripe stops 18 px short of the plate's top and bottom.
        const Rect stripe(x, r.getY() + 18.0f, 4.0f, r.getHeight() - 36.0f);
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        // A shadow slightly larger than the stripe, lowered 0.4 px, sets it into the plate.
        g.fillRoundedRectangle(stripe.expanded(0.6f).translated(0.0f, 0.4f), 2.4f);
        g.setColour(accent(m));
        g.fillRoundedRectangle(stripe, 2.0f);
        g.setColour(juce::Colours::white.withAlpha(0.35f));
        // A highlight 1.4 px wide runs down the stripe's left side, 0.6 px in and 2 px short at
        // each end.
        g.fillRoundedRectangle(stripe.withWidth(1.4f).translated(0.6f, 0.0f).reduced(0.0f, 2.0f), 0.7f);
    }
    plate(image, masterPlate(), 14.0f, 61U);
    plate(image, oversamplePlate(), 12.0f, 67U);
}

void drawScreenBezels(juce::Image& image, juce::Graphics& g)
{
    for (int m = 0; m < 6; ++m)
    {
        const auto screen = rect(design::moduleScreenRects[m]);
        // Layers outward-in: a recess 7 px around the screen, an accent ring 3.2 px out, then the
        // screen area filled black.
        recess(image, g, screen.expanded(7.0f), 11.0f, juce::Colour(0xff2e3034), juce::Colour(0xff4b4e54),
               2.5f);
        g.setColour(accent(m).withAlpha(0.9f));
        g.drawRoundedRectangle(screen.expanded(3.2f), 8.5f, 1.5f);
        g.setColour(juce::Colours::black);
        g.fillRoundedRectangle(screen, 6.0f);
    }
}

void drawSliderTracks(juce::Image& image, juce::Graphics& g)
{
    for (int m = 0; m < 6; ++m)
    {
        const auto s = rect(design::sliderRects[m]);
        const float cy = s.getCentreY();
        // The groove overhangs the thumb travel by 7 px at each end: it starts at x + thumbInset −
        // 7 and is 14 px wider than the travel. It is 5 px tall, centred on cy.
        const Rect groove(s.getX() + thumbInset - 7.0f, cy - 2.5f, s.getWidth() - 2.0f * thumbInset + 14.0f,
                          5.0f);
        recess(image, g, groove, 2.5f, juce::Colour(0xff35373c), juce::Colour(0xff4a4d53), 1.2f);
        g.setColour(accent(m).withAlpha(0.75f));
        // The accent line covers exactly the thumb travel.
        g.fillRoundedRectangle(Rect(s.getX() + thumbInset, cy - 0.7f, s.getWidth() - 2.0f * thumbInset, 1.4f),
                               0.7f);

        // A light frequency scale: decades long, the steps between short.
        for (const double hz : bandScaleMarks)
        {
            const bool decade = hz == 20.0 || hz == 100.0 || hz == 1000.0 || hz == 10000.0 || hz == 20000.0;
            // Each tick is drawn twice, once above and once below the groove. Both start 3.6 px
            // from the centre line, clear of the groove's 2.5 px half-height.
            const float x = bandScaleX(s, hz);
            // Marks that pass the test are 2.2 px long and darker; the others are 1.4 px.
            const float length = decade ? 2.2f : 1.4f;
            g.setColour(ink.withAlpha(decade ? 0.55f : 0.35f));
            g.fillRect(Rect(x - 0.45f, cy - 3.6f - length, 0.9f, length));
            g.fillRect(Rect(x - 0.45f, cy + 3.6f, 0.9f, length));
        }
    }
}

void knobScale(juce::Graphics& g, Point centre, float radius, int dots, float dotRadius)
{
    for (int i = 0; i < dots; ++i)
    {
        // Dots are spread evenly over frames 0..127 in integer arithmetic. With 11 dots, i·127/10
        // gives 0, 12, 25, 38, 50, 63, 76, 88, 101, 114, 127. A single dot sits at frame 0, which
        // also keeps dots − 1 from dividing by zero.
        const float a = knobAngle(dots == 1 ? 0 : i * 127 / (dots - 1));
        // The angle is measured clockwise from straight up: sine gives x, and minus cosine gives y
        // because screen y points down.
        const Point p(centre.x + std::sin(a) * radius, centre.y - std::cos(a) * radius);
        // Both ends and, for odd counts, the middle dot (2i = dots − 1) are drawn 1.35 times
        // larger. With 11 dots that is 0, 5 and 10; with 3 dots it is all three.
        const bool end = i == 0 || i == dots - 1 || 2 * i == dots - 1;
        const float r = end ? dotRadius * 1.35f : dotRadius;
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        // A light copy 0.7 px lower under each dot gives it the same engraved look as the
        // captions.
        g.fillEllipse(Rect(2.0f * r, 2.0f * r).withCentre(p.translated(0.0f, 0.7f)));
        g.setColour(ink.withAlpha(0.8f));
        g.fillEllipse(Rect(2.0f * r, 2.0f * r).withCentre(p));
    }
}

void drawKnobScales(juce::Graphics& g)
{
    // The 18 module knobs get 11 dots 5 px outside their radius. The first three special knobs get
    // theirs 6 px out, with 21 for index 1. The selector at index 3 gets three dots 4.5 px out.
    for (int k = 0; k < 18; ++k)
        knobScale(g, rect(design::knobRects[k]).getCentre(), moduleKnobRadius(k) + 5.0f, 11, 1.1f);
    for (int j = 0; j < 3; ++j)
        knobScale(g, rect(design::specialKnobRects[j]).getCentre(), specialKnobRadius(j) + 6.0f,
                  j == 1 ? 21 : 11, 1.25f);
    knobScale(g, rect(design::specialKnobRects[3]).getCentre(), specialKnobRadius(3) + 4.5f, 3, 1.3f);
}

void drawCaptions(juce::Graphics& g)
{
    // Captions for the three knob slots of each module, in slot order 0 to 2.
    const char* slots[3] = {"DRIVE", "MIX", "OUTPUT"};
    for (int m = 0; m < 6; ++m)
        for (int s = 0; s < 3; ++s)
            engrave(g, caption(slots[s], knobRect(m, s).getCentreX(), moduleCaptionBaseline(m)));

    const char* globals[3] = {"LOW CUT", "TONE", "HIGH CUT"};
    // The three global captions share one baseline at y 731.
    for (int j = 0; j < 3; ++j)
        engrave(g, caption(globals[j], rect(design::specialKnobRects[j]).getCentreX(), 731.0f));

    // The tone knob tilts the spectrum: darker to the left, brighter to the right.
    const auto tone = rect(design::specialKnobRects[1]).getCentre();
    const float toneReach = specialKnobRadius(1) + 22.0f;
    // The two end labels sit at the angles of frames 0 and 127, 22 px beyond the knob radius and
    // lowered 14 px, in a smaller 13 px font.
    for (const auto& [text, frame] : {std::pair{"DARK", 0}, std::pair{"BRIGHT", 127}})
    {
        const float a = knobAngle(frame);
        engrave(
            g,
            caption(text, tone.x + std::sin(a) * toneReach, tone.y - std::cos(a) * toneReach + 14.0f, 13.0f),
            ink.withAlpha(0.85f));
    }

    // The oversample selector names only its two ends. Its value label sits right
    // above the knob and names the current position: a name engraved at the top
    // position would read as a second value under it, so that one keeps its dot.
    const auto over = rect(design::specialKnobRects[3]).getCentre();
    // The reach is the radius plus the 4.5 px ring that drawKnobScales uses for this knob's dots,
    // plus 16 px, so the labels sit just outside the end dots.
    const float reach = specialKnobRadius(3) + 4.5f + 16.0f;
    for (const auto& [text, frame] : {std::pair{"OFF", 0}, std::pair{"4x", 127}})
    {
        const float a = knobAngle(frame);
        // Each end label is lowered 5 px from its point on the circle.
        engrave(g, caption(text, over.x + std::sin(a) * reach, over.y - std::cos(a) * reach + 5.0f, 14.0f));
    }
    // The selector's own caption is centred under it at baseline 952.
    engrave(g, caption("OVERSAMPLE", over.x, 952.0f));

    const auto magnitude = rect(design::magnitudeRect);
    // Left-aligned 2 px inside the display's left edge, on baseline 460.
    engrave(g,
            placeLeft(textOutline("MAGNITUDE", captionFont(15.0f), 0.12f), magnitude.getX() + 2.0f, 460.0f));
    // Starts 19 px right of the light's centre, clear of its 25 px bezel, on the same baseline.
    engrave(g, placeLeft(textOutline("CLIP", captionFont(15.0f), 0.12f), ledCentre().x + 19.0f, 460.0f));
}

void drawMagnitudePanel(juce::Image& image, juce::Graphics& g)
{
    const auto r = rect(design::magnitudeRect);
    // A recess 3.5 px around the display, then the display face inside it.
    recess(image, g, r.expanded(3.5f), 7.0f, juce::Colour(0xff5f6268), juce::Colour(0xff777a80), 1.5f);
    const auto display = rounded(r, 4.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe4e6e2), 0.0f, r.getY(), juce::Colour(0xfff1f2ee),
                                           0.0f, r.getBottom(), false));
    g.fillPath(display);
    // A shallow inner shadow along the top of the face.
    paintInnerShadow(image, display, 0.0f, 1.5f, 2.0f, juce::Colours::black.withAlpha(0.40f));

    // Faint grid: 100 Hz, 1 kHz and 10 kHz on the spectrum's log axis, and the
    // quarter levels of its 100 dB range.
    g.setColour(ink.withAlpha(0.12f));
    for (const float hz : {100.0f, 1000.0f, 10000.0f})
    {
        // x = left + width · ln(hz / 20) / ln(1000) maps 20 Hz..20 kHz, a factor of 1000, across
        // the width. The lines fall at about 0.233, 0.566 and 0.900 of the width.
        const float x = r.getX() + r.getWidth() * std::log(hz / 20.0f) / std::log(1000.0f);
        g.fillRect(Rect(x - 0.5f, r.getY() + 1.0f, 1.0f, r.getHeight() - 2.0f));
    }
    g.setColour(ink.withAlpha(0.07f));
    // i = 1..3 puts lines at 25%, 50% and 75% of the height.
    for (int i = 1; i < 4; ++i)
        g.fillRect(Rect(r.getX() + 1.0f, r.getY() + r.getHeight() * static_cast<float>(i) / 4.0f - 0.5f,
                        r.getWidth() - 2.0f, 1.0f));
}

void drawClipBezel(juce::Graphics& g)
{
    const auto c = ledCentre();
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    // The cast shadow is a 27 px ellipse moved right and down.
    g.fillEllipse(Rect(27.0f, 27.0f).withCentre(c.translated(0.3f, 0.9f)));
    // The ring runs light at the top-left to dark at the bottom-right. The inner disc reverses
    // that, so the 2.2 px ring looks raised and the 1 px band inside it looks sunk.
    const auto ring = Rect(25.0f, 25.0f).withCentre(c);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff8f9fa), ring.getX(), ring.getY(),
                                           juce::Colour(0xff7d8187), ring.getRight(), ring.getBottom(),
                                           false));
    g.fillEllipse(ring);
    // Inner disc 20.6 px, then an 18.6 px dark centre.
    const auto inner = Rect(20.6f, 20.6f).withCentre(c);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff6c7076), inner.getX(), inner.getY(),
                                           juce::Colour(0xffe9ebee), inner.getRight(), inner.getBottom(),
                                           false));
    g.fillEllipse(inner);
    g.setColour(juce::Colour(0xff1a0b0b));
    g.fillEllipse(Rect(18.6f, 18.6f).withCentre(c));
}

void drawPresetBar(juce::Image& image, juce::Graphics& g)
{
    // A recess 5 px around the whole bar.
    const auto bar = rect(design::taskbarRect);
    recess(image, g, bar.expanded(5.0f), 9.0f, juce::Colour(0xff3f4247), juce::Colour(0xff585b61), 2.0f);

    // Draws one key with a shadow, a light-to-dark fill and a bevel. It captures image and g by
    // reference, so it must be called while both are alive.
    const auto key = [&](Rect r)
    {
        paintDropShadow(image, rounded(r, 4.0f), 0.0f, 1.2f, 1.0f, juce::Colours::black.withAlpha(0.55f));
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff5f6f7), 0.0f, r.getY(),
                                               juce::Colour(0xffc4c7cc), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle(r, 4.0f);
        bevel(g, r, 4.0f, 0.9f, 0.25f, 1.0f);
    };

    const auto menu = taskbarSlot(design::taskbarMenuSlot).reduced(1.5f, 2.0f);
    const auto save = taskbarSlot(design::taskbarSaveSlot).reduced(1.5f, 2.0f);
    const auto prev = taskbarSlot(design::taskbarPrevSlot);
    const auto next = taskbarSlot(design::taskbarNextSlot);
    // The previous and next slots share a single rocker key. A dark and a light line at next's
    // left edge split it visually in two.
    const auto rocker = prev.getUnion(next).reduced(1.5f, 2.0f);
    key(menu);
    key(save);
    key(rocker);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRect(Rect(next.getX() - 0.5f, rocker.getY() + 3.0f, 1.0f, rocker.getHeight() - 6.0f));
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.fillRect(Rect(next.getX() + 0.5f, rocker.getY() + 3.0f, 0.8f, rocker.getHeight() - 6.0f));

    g.setColour(iconInk);
    const auto mc = menu.getCentre();
    // Three bars, 13 × 1.9 px, 4.2 px apart, centred on the menu key.
    for (int i = -1; i <= 1; ++i)
        g.fillRoundedRectangle(
            Rect(13.0f, 1.9f).withCentre(mc.translated(0.0f, 4.2f * static_cast<float>(i))), 0.9f);

    const auto sc = save.getCentre();
    // The save icon is an open tray (bottom and sides only) under a down arrow. The arrow's shaft
    // runs from 7 px above the centre to 2.4 px below, and its head lines meet at 2.6 px.
    juce::Path tray;
    tray.startNewSubPath(sc.translated(-6.5f, 1.0f));
    tray.lineTo(sc.translated(-6.5f, 6.0f));
    tray.lineTo(sc.translated(6.5f, 6.0f));
    tray.lineTo(sc.translated(6.5f, 1.0f));
    juce::Path arrow;
    arrow.startNewSubPath(sc.translated(0.0f, -7.0f));
    arrow.lineTo(sc.translated(0.0f, 2.4f));
    arrow.startNewSubPath(sc.translated(-3.8f, -1.4f));
    arrow.lineTo(sc.translated(0.0f, 2.6f));
    arrow.lineTo(sc.translated(3.8f, -1.4f));
    // Mitered joins keep the tray's corners square; round caps soften the open ends.
    const juce::PathStrokeType stroke(1.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    g.strokePath(tray, stroke);
    g.strokePath(arrow, stroke);

    const auto triangle = [&](Point c, float direction)
    {
        juce::Path t;
        // With direction 1 the tip points left, at −3 px, with the base at +2.6 px; −1 mirrors it
        // to the right. Each triangle is shifted 0.6 px toward the split.
        t.addTriangle(c.translated(-3.0f * direction, 0.0f), c.translated(2.6f * direction, -4.2f),
                      c.translated(2.6f * direction, 4.2f));
        g.fillPath(t);
    };
    triangle({prev.getCentreX() + 0.6f, rocker.getCentreY()}, 1.0f);
    triangle({next.getCentreX() - 0.6f, rocker.getCentreY()}, -1.0f);

    const auto field = taskbarSlot(design::taskbarPresetSlot).reduced(1.5f, 2.0f);
    const auto shape = rounded(field, 3.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe6e8e4), 0.0f, field.getY(),
                                           juce::Colour(0xfff4f5f2), 0.0f, field.getBottom(), false));
    g.fillPath(shape);
    paintInnerShadow(image, shape, 0.0f, 1.4f, 1.6f, juce::Colours::black.withAlpha(0.45f));
}

void drawNames(juce::Image& image, juce::Graphics& g)
{
    // Maker's name at the top, between the upper module screens.
    const auto maker = placeCentred(textOutline("KESTRUNE", makerFont(26.0f), 0.48f), 960.0f, 140.0f);
    // The maker's name is centred at x 960, half of baseWidth, with its baseline at 140.
    engrave(g, maker, juce::Colour(0xff2f3237));
    const auto makerBounds = maker.getBounds();
    g.setColour(ink.withAlpha(0.5f));
    for (const float side : {-1.0f, 1.0f})
    {
        // Each rule is 70 px long and starts 18 px outside the text; std::min picks its left end.
        // Example: text spanning 900..1020 gives rules at 812..882 and 1038..1108.
        const float inner = side < 0.0f ? makerBounds.getX() - 18.0f : makerBounds.getRight() + 18.0f;
        g.fillRect(Rect(std::min(inner, inner + side * 70.0f), makerBounds.getCentreY() - 0.5f, 70.0f, 1.0f));
    }

    // The name badge: black glass in a recess, the name in frosted letters that
    // the output lights from behind.
    const auto glass = badgeGlass();
    // A recess 6 px around the glass with corner 14, then the glass itself at corner 9.
    recess(image, g, glass.expanded(6.0f), 14.0f, juce::Colour(0xff34363b), juce::Colour(0xff55585e), 2.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff15161a), 0.0f, glass.getY(),
                                           juce::Colour(0xff050506), 0.0f, glass.getBottom(), false));
    g.fillRoundedRectangle(glass, 9.0f);
    // A faint diagonal sheen that fades to clear at a point 160 px right of the glass's left edge,
    // level with its bottom.
    juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.07f), glass.getX(), glass.getY(),
                               juce::Colours::white.withAlpha(0.0f), glass.getX() + 160.0f, glass.getBottom(),
                               false);
    g.setGradientFill(sheen);
    g.fillRoundedRectangle(glass, 9.0f);

    // Unlit, the letters are frosted glass: pale enough to read in silence.
    const auto letters = wordmark();
    const auto letterBounds = letters.getBounds();
    // The unlit letters get a vertical gradient across their own bounds.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff6d7076), 0.0f, letterBounds.getY(),
                                           juce::Colour(0xff4a4d52), 0.0f, letterBounds.getBottom(), false));
    g.fillPath(letters);
    g.setColour(juce::Colour(0xff5d6066));
    // The tagline gets a flat fill.
    g.fillPath(tagline());
}
} // namespace

juce::Image drawBase()
{
    // An opaque picture, cleared at the start. Each step paints over the ones before, so plates
    // cover the faceplate, and the knob scales and captions, drawn last, sit on top of everything.
    juce::Image image(juce::Image::RGB, baseWidth, baseHeight, true);
    juce::Graphics g(image);
    drawFaceplate(image, g);
    drawModulePlates(image, g);
    drawNames(image, g);
    drawPresetBar(image, g);
    drawScreenBezels(image, g);
    drawSliderTracks(image, g);
    drawMagnitudePanel(image, g);
    drawClipBezel(g);
    drawKnobScales(g);
    drawCaptions(g);
    return image;
}

juce::Image drawShadowBase()
{
    // The picture is a quarter of the size, 480 × 270. The scale transform lets the code below
    // keep using full-size coordinates.
    constexpr float scale = 0.25f;
    juce::Image image(juce::Image::ARGB, static_cast<int>(baseWidth * scale),
                      static_cast<int>(baseHeight * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));

    // The cheeks stand proud of the faceplate: the left one shades it.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.26f), cheekWidth, 0.0f,
                                           juce::Colours::transparentBlack, cheekWidth + 36.0f, 0.0f, false));
    // The left cheek's shadow is a 36 px band fading right from 0.26 black to clear. The right
    // cheek's, next, is fainter and 18 px wide, fading leftwards.
    g.fillRect(Rect(cheekWidth, 0.0f, 36.0f, baseHeight));
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.10f), baseWidth - cheekWidth,
                                           0.0f, juce::Colours::transparentBlack,
                                           baseWidth - cheekWidth - 18.0f, 0.0f, false));
    g.fillRect(Rect(baseWidth - cheekWidth - 18.0f, 0.0f, 18.0f, baseHeight));

    // Light falls off towards the corners.
    juce::ColourGradient vignette(juce::Colours::transparentBlack, 960.0f, 480.0f,
                                  juce::Colours::black.withAlpha(0.20f), 0.0f, 0.0f, true);
    // The radial gradient is centred at (960, 480), with its edge colour at (0, 0), so its radius
    // is the distance to the top-left corner, about 1073 px. It stays clear out to 62% of that,
    // about 665 px, then darkens toward 0.2 alpha.
    vignette.addColour(0.62, juce::Colours::transparentBlack);
    g.setGradientFill(vignette);
    g.fillRect(Rect(0.0f, 0.0f, baseWidth, baseHeight));
    return image;
}

juce::Image drawGlow()
{
    // The glow is drawn at half the size of its design rectangle.
    const auto area = rect(design::glowRect);
    constexpr float scale = 0.5f;
    // Sizes are rounded to whole pixels. toGlow then scales by the rounded size over the design
    // size, so the masks cover exactly the image: a 601 px width gives 301 px and a factor of
    // 301/601.
    const int width = static_cast<int>(std::lround(area.getWidth() * scale));
    const int height = static_cast<int>(std::lround(area.getHeight() * scale));
    const auto toGlow = juce::AffineTransform::translation(-area.getX(), -area.getY())
                            .scaled(static_cast<float>(width) / area.getWidth(),
                                    static_cast<float>(height) / area.getHeight());

    // All three masks share one grid. The glass mask is used to keep every layer inside the badge.
    const auto glass = maskOf(rounded(badgeGlass(), 9.0f), width, height, toGlow);
    const auto letters = maskOf(wordmark(), width, height, toGlow);
    const auto small = maskOf(tagline(), width, height, toGlow);

    // Takes a copy, multiplies each value by gain, caps it at 1 and multiplies by the glass's
    // coverage at the same index, so no light falls outside the glass. The sources stay untouched
    // for reuse. Indexing glass by the same i needs equal sizes, which holds because every mask
    // here comes from maskOf with the same width and height, or is a copy of one.
    const auto within = [&](Mask m, float gain)
    {
        for (size_t i = 0; i < m.values.size(); ++i)
            m.values[i] = std::min(1.0f, m.values[i] * gain) * glass.values[i];
        return m;
    };
    // Blurred copies: a wide halo (9) and a tight bloom (2.2) from the name, a light bloom (1.5)
    // from the tagline, and a very wide ambient wash (24) from the glass itself.
    auto halo = letters;
    blur(halo, 9.0f);
    auto bloom = letters;
    blur(bloom, 2.2f);
    auto smallBloom = small;
    blur(smallBloom, 1.5f);
    auto ambient = glass;
    blur(ambient, 24.0f);

    // Layers go from the widest and faintest outward light to the sharp letters, then the
    // tagline's bloom and letters. The fourth argument runs from 0.10 for the ambient wash to 1.0
    // for the name's letters.
    juce::Image image(juce::Image::ARGB, width, height, true);
    paint(image, within(ambient, 1.0f), juce::Colour(0xffff9a48), 0.10f);
    paint(image, within(halo, 2.2f), juce::Colour(0xffff9440), 0.85f);
    paint(image, within(bloom, 1.6f), juce::Colour(0xffffc98a), 0.95f);
    paint(image, within(letters, 1.0f), juce::Colour(0xfffff4e6), 1.0f);
    paint(image, within(smallBloom, 1.4f), juce::Colour(0xffffb36b), 0.55f);
    paint(image, within(small, 1.0f), juce::Colour(0xffffe2c4), 0.85f);
    return image;
}

juce::Image drawClipLight()
{
    const auto area = rect(design::ledRect);
    // The picture holds two cells side by side, each the size of ledRect: unlit on the left (lit
    // 0) and lit on the right. The int casts drop any fraction of the rectangle's size.
    const int half = static_cast<int>(area.getWidth());
    const int height = static_cast<int>(area.getHeight());
    juce::Image image(juce::Image::ARGB, 2 * half, height, true);

    for (int lit = 0; lit < 2; ++lit)
    {
        // Cell centre: lit · half + half / 2 across, half the height down.
        const Point c(static_cast<float>(lit * half) + static_cast<float>(half) * 0.5f,
                      static_cast<float>(height) * 0.5f);
        // Dome radius 8.8 px, so the body is 17.6 px across.
        constexpr float dome = 8.8f;
        if (lit)
        {
            // Only the lit cell gets a halo. It is computed per pixel at pixel centres, in the
            // cell's own coordinates.
            Mask halo(half, height);
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < half; ++x)
                {
                    const float px = static_cast<float>(x) + 0.5f;
                    const float py = static_cast<float>(y) + 0.5f;
                    const float d = std::hypot(px - static_cast<float>(half) * 0.5f,
                                               py - static_cast<float>(height) * 0.5f);
                    // Distance to the nearest side of the cell.
                    const float edge =
                        std::min({px, static_cast<float>(half) - px, py, static_cast<float>(height) - py});
                    // Brightness is 0.75 times a Gaussian falloff of the distance beyond dome − 1,
                    // so it stays full out to 7.8 px and decays over 5.5 px, times a fade over the
                    // last 4 px before the cell's border. That fade keeps it from spilling into
                    // the other cell. Example: at d = 13.3 px, (13.3 − 7.8) / 5.5 = 1, giving 0.75
                    // · e⁻¹ ≈ 0.28.
                    halo.at(x, y) = 0.75f *
                                    std::exp(-std::pow(std::max(0.0f, d - dome + 1.0f) / 5.5f, 2.0f)) *
                                    smoothstep(0.0f, 4.0f, edge);
                }
            }
            // Painted at x = half, into the right-hand cell.
            paint(image, halo, juce::Colour(0xffff3a24), 1.0f, half, 0);
        }

        juce::Graphics g(image);
        // The body is drawn after the halo and covers its bright centre.
        const auto body = Rect(2.0f * dome, 2.0f * dome).withCentre(c);
        // A radial gradient centred 1.5 px left of and 2 px above the centre, reaching out to (c.x
        // + dome, c.y + dome). Lit and unlit cells get their own colour sets, with a middle stop
        // at 0.45.
        juce::ColourGradient fill(lit ? juce::Colour(0xfffff1e6) : juce::Colour(0xff8a2a24), c.x - 1.5f,
                                  c.y - 2.0f, lit ? juce::Colour(0xffd8261a) : juce::Colour(0xff2a0706),
                                  c.x + dome, c.y + dome, true);
        fill.addColour(0.45, lit ? juce::Colour(0xffff5a3c) : juce::Colour(0xff5a1410));
        g.setGradientFill(fill);
        g.fillEllipse(body);
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.drawEllipse(body.reduced(0.3f), 0.7f);
        // Glint: a 7 × 4.6 px ellipse up and to the left, fading from white at its top to clear.
        // It is brighter on the lit cell.
        juce::ColourGradient glint(juce::Colours::white.withAlpha(lit ? 0.75f : 0.45f), c.x - 3.2f,
                                   c.y - 4.0f, juce::Colours::white.withAlpha(0.0f), c.x - 3.2f, c.y + 0.5f,
                                   false);
        g.setGradientFill(glint);
        g.fillEllipse(Rect(7.0f, 4.6f).withCentre(c.translated(-2.6f, -4.2f)));
    }
    return image;
}
} // namespace artgen
