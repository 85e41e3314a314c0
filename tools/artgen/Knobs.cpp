// Knobs: a dark knurled skirt under a spun-aluminium cap, lit from the top left,
// with a pointer that turns through 270 degrees over the 128 frames.

#include "Artwork.h"
#include "Canvas.h"
#include "Geometry.h"

#include <cmath>
#include <memory>

namespace artgen
{
namespace
{
struct Vec3
{
    float x, y, z;
};

// Scales v to unit length. Every caller passes a vector whose z is positive, so the length is
// never zero.
Vec3 normalised(Vec3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Hermite ease from 0 at edge0 to 1 at edge1, clamped outside. For example, x a quarter of the way
// gives t = 0.25 and 0.0625 * 2.5 = 0.156.
float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Light from the top left and above; the viewer looks straight down.
const Vec3 light = normalised({-0.48f, -0.62f, 0.62f});
// Half-vector between the light and the viewer's direction (0, 0, 1), both of unit length; its dot
// with a normal drives the specular highlights.
const Vec3 halfway = normalised({light.x, light.y, light.z + 1.0f});
// Direction of the light in the image plane, pointing up and left. It orients the cap's spun
// streaks and weights the knurl ridges.
const float lightAngle = std::atan2(light.y, light.x);

// Colour whose channels are already multiplied by alpha, so compositing and averaging are plain
// weighted sums.
struct Premultiplied
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    // Puts this colour on top of 'under'. With a = 1 nothing of under shows; with a = 0 the result
    // is under.
    void over(const Premultiplied& under)
    {
        const float keep = 1.0f - a;
        r += under.r * keep;
        g += under.g * keep;
        b += under.b * keep;
        a += under.a * keep;
    }
};

// radius is in pixels, capRatio is the fraction of it the aluminium cap covers, and seed varies
// the cap's ring noise.
struct KnobLook
{
    float radius = 30.0f;
    float capRatio = 0.66f;
    juce::Colour pointer;
    std::uint32_t seed = 1;
};

// The parts that do not turn are shaded once in the constructor. Each frame then adds the rotating
// knurl light and strokes the mark and pointer.
class KnobPicture
{
public:
    // ridges is roughly the circumference over 4.2 px. For radius 30 that is 188.5 / 4.2 = 44.9,
    // which rounds to 45.
    KnobPicture(int width, int height, KnobLook look)
        : w(width)
        , h(height)
        , cx(static_cast<float>(width) * 0.5f)
        , cy(static_cast<float>(height) * 0.5f)
        , knob(look)
        , layer(static_cast<size_t>(width * height))
        , knurl(static_cast<size_t>(width * height))
        , ridges(static_cast<int>(std::lround(2.0f * juce::MathConstants<float>::pi * look.radius / 4.2f)))
    {
        // The static picture, 4 x 4 samples a pixel so every edge is smooth.
        constexpr int samples = 4;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                Premultiplied sum;
                float knurlSum = 0.0f;
                for (int sy = 0; sy < samples; ++sy)
                {
                    for (int sx = 0; sx < samples; ++sx)
                    {
                        // Sub-sample offsets 0.125, 0.375, 0.625 and 0.875 are the centres of four
                        // equal cells across the pixel.
                        const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples;
                        const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples;
                        float knurlWeight = 0.0f;
                        const auto c = shade(px - cx, py - cy, knurlWeight);
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                        sum.a += c.a;
                        knurlSum += knurlWeight;
                    }
                }
                constexpr float norm = 1.0f / (samples * samples);
                auto& p = layer[index(x, y)];
                p = {sum.r * norm, sum.g * norm, sum.b * norm, sum.a * norm};
                // The knurl weight is kept apart from the colour because the ridges move with
                // every frame and cannot be baked into the layer.
                knurl[index(x, y)] = knurlSum * norm;
            }
        }
    }

    // Fills the w by h cell at x = column * w of quarter, which must be an ARGB image at least
    // that wide and h tall. The block releases the bitmap data before a Graphics draws over the
    // same pixels.
    void paintFrame(juce::Image& quarter, int column, int frame) const
    {
        const float angle = knobAngle(frame);
        const int left = column * w;
        {
            const juce::Image::BitmapData data(quarter, left, 0, w, h, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < w; ++x)
                {
                    auto p = layer[index(x, y)];
                    const float weight = knurl[index(x, y)];
                    // Only skirt samples carry a weight; shade leaves it at zero on the groove,
                    // the cap and the panel.
                    if (weight > 0.0f)
                    {
                        const float delta =
                            weight * ridgeLight(static_cast<float>(x), static_cast<float>(y), angle);
                        // delta can be negative, so each channel stops at zero; blue gets 5% more
                        // for a cool tint.
                        p.r = std::max(0.0f, p.r + delta);
                        p.g = std::max(0.0f, p.g + delta);
                        p.b = std::max(0.0f, p.b + delta * 1.05f);
                    }
                    const auto channel = [](float v)
                    { return static_cast<juce::uint8>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
                    const auto alpha = channel(p.a);
                    // Colour channels are capped at alpha so the pixel stays valid premultiplied
                    // ARGB after the knurl and highlights brighten it.
                    juce::PixelARGB pixel(alpha, std::min(channel(p.r), alpha), std::min(channel(p.g), alpha),
                                          std::min(channel(p.b), alpha));
                    *reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y)) = pixel;
                }
            }
        }

        juce::Graphics g(quarter);
        // The clip keeps the strokes inside this frame's cell of the shared quarter image.
        g.reduceClipRegion(left, 0, w, h);
        // The origin moves to the knob centre, so along(r) gives a point at distance r in the
        // pointer's direction.
        g.addTransform(juce::AffineTransform::translation(static_cast<float>(left) + cx, cy));
        const float sinA = std::sin(angle);
        // Negated because y grows downwards. Angle 0 gives along(r) = (0, -r), straight up, and
        // angle pi / 2 gives (r, 0), to the right.
        const float cosA = -std::cos(angle);
        const auto along = [&](float r) { return juce::Point<float>(sinA * r, cosA * r); };
        const float capRadius = knob.radius * knob.capRatio;

        // Index mark on the skirt.
        juce::Path mark;
        // The index mark runs from just outside the cap's groove to just inside the skirt's rim.
        mark.startNewSubPath(along(capRadius + 2.6f));
        mark.lineTo(along(knob.radius - 1.4f));
        g.setColour(juce::Colour(0xfff4f4f0));
        g.strokePath(mark, juce::PathStrokeType(std::clamp(knob.radius * 0.05f, 1.5f, 2.6f),
                                                juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // Pointer line engraved into the cap.
        const float width = std::clamp(knob.radius * 0.075f, 2.3f, 4.0f);
        juce::Path pointer;
        pointer.startNewSubPath(along(capRadius * 0.28f));
        pointer.lineTo(along(capRadius - 2.4f));
        // A dark stroke 1.4 px wider goes down first, so the coloured pointer on top keeps a 0.7
        // px dark edge on each side.
        g.setColour(juce::Colours::black.withAlpha(0.38f));
        g.strokePath(pointer, juce::PathStrokeType(width + 1.4f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        g.setColour(knob.pointer);
        g.strokePath(pointer, juce::PathStrokeType(width, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * w + x); }

    // Knurled ridges turn with the knob; averaged over 2 x 2 samples because the
    // ridges are only a few pixels apart.
    float ridgeLight(float x, float y, float angle) const
    {
        float sum = 0.0f;
        for (int s = 0; s < 4; ++s)
        {
            // Four sub-samples at offsets 0.25 and 0.75 in each direction, relative to the knob
            // centre.
            const float px = x + 0.25f + 0.5f * static_cast<float>(s & 1) - cx;
            const float py = y + 0.25f + 0.5f * static_cast<float>(s >> 1) - cy;
            const float theta = std::atan2(py, px);
            // Subtracting the knob angle makes the ridge pattern turn with the pointer.
            const float ridge = std::cos(static_cast<float>(ridges) * (theta - angle));
            // Runs from 0.1 on the side away from the light to 1.0 on the side facing it.
            const float facing = 0.55f + 0.45f * std::cos(theta - lightAngle);
            sum += ridge * facing;
        }
        // The average of the four samples, scaled so the shift before the knurl weight lies within
        // plus or minus 0.055.
        return 0.055f * sum * 0.25f;
    }

    // Returns the premultiplied colour at offset (dx, dy) from the centre. It writes knurlWeight
    // only on the skirt, so the caller must start it at zero.
    Premultiplied shade(float dx, float dy, float& knurlWeight) const
    {
        const float d = std::sqrt(dx * dx + dy * dy);
        const float radius = knob.radius;
        const float capRadius = radius * knob.capRatio;
        // Width of the dark groove between the cap and the skirt, at least 1 px; radius 30 gives
        // 1.05.
        const float gap = std::max(1.0f, radius * 0.035f);

        // Contact shadow on the panel right round the knob (the long cast shadow
        // is a picture of its own).
        const float sd = std::hypot(dx - 0.5f, dy - 1.3f);
        Premultiplied under;
        // The contact shadow sits 0.5 px right and 1.3 px down, fading from 0.42 to 0 between
        // radius - 1.5 and radius + 2.6.
        under.a = 0.42f * (1.0f - smoothstep(radius - 1.5f, radius + 2.6f, sd));

        if (d > radius)
            return under;

        // Guards the exact centre, where the radial direction is undefined.
        const float ux = d > 1.0e-4f ? dx / d : 0.0f;
        const float uy = d > 1.0e-4f ? dy / d : 0.0f;
        const float theta = std::atan2(dy, dx);
        Premultiplied c;
        c.a = 1.0f;

        // Rings from the outside in: the skirt down to capRadius + gap, then the groove, then the
        // cap.
        if (d > capRadius + gap)
        {
            // Skirt: a dark cone, its outer rim turned down steeply.
            const float rim = std::max(1.2f, radius * 0.04f);
            // The outer rim band gets a steeper normal, so it darkens and catches a narrower
            // highlight.
            const float slope = d > radius - rim ? 1.1f : 0.34f;
            const auto n = normalised({ux * slope, uy * slope, 1.0f});
            const float diffuse = std::max(0.0f, dot(n, light));
            const float specular = std::pow(std::max(0.0f, dot(n, halfway)), 26.0f);
            const float v = 0.085f + 0.17f * diffuse;
            c.r = v * 0.97f + 0.20f * specular;
            c.g = v * 0.99f + 0.20f * specular;
            c.b = v * 1.06f + 0.21f * specular;
            // The weight ramps from 0.25 at the inner edge of the skirt to 1.25 near the rim, so
            // the ridges show most on the outside.
            knurlWeight = smoothstep(capRadius + gap, radius - 0.5f * rim, d) + 0.25f;
        }
        else if (d > capRadius)
        {
            c.r = c.g = 0.03f;
            c.b = 0.035f;
        }
        else
        {
            // Spun aluminium: bright streaks towards and away from the light,
            // fine concentric rings, a chamfered edge.
            const float chamfer = std::clamp(radius * 0.06f, 1.3f, 2.6f);
            const bool onChamfer = d > capRadius - chamfer;
            const auto n = onChamfer ? normalised({ux, uy, 1.1f}) : Vec3{0.0f, 0.0f, 1.0f};
            const float phi = theta - lightAngle;
            // cos(2 phi) gives two bright streaks, towards and away from the light; the 4 phi term
            // breaks their symmetry slightly.
            const float spun = 0.10f * std::cos(2.0f * phi) + 0.03f * std::cos(4.0f * phi + 0.6f);
            // The noise depends only on radius in bands of 1/3 px and 1/9 px, so it forms
            // concentric rings.
            const float ring = 0.018f * hashNoise(knob.seed, static_cast<int>(d * 3.0f)) +
                               0.010f * hashNoise(knob.seed + 5U, static_cast<int>(d * 9.0f));
            // This is zero on the flat cap, where dot(n, light) equals light.z, so only the
            // chamfer is tilted lighter or darker.
            const float tilt = 0.45f * (dot(n, light) - light.z);
            const float top = -0.05f * dy / capRadius;
            float v = 0.64f + spun + ring + tilt + top;
            if (onChamfer)
                v += 0.30f * std::pow(std::max(0.0f, dot(n, halfway)), 18.0f);
            c.r = v * 0.985f;
            c.g = v * 0.995f;
            c.b = v * 1.02f;
        }
        c.over(under);
        return c;
    }

    int w, h;
    float cx, cy;
    KnobLook knob;
    std::vector<Premultiplied> layer;
    std::vector<float> knurl;
    int ridges;
};

// The size is truncated from the design rectangle. The picture is shared, so every copy of the
// strip's painter reuses one shading pass.
Strip knobStrip(const juce::String& name, const design::Rect& r, KnobLook look)
{
    const int width = static_cast<int>(r.w);
    const int height = static_cast<int>(r.h);
    auto picture = std::make_shared<KnobPicture>(width, height, look);
    return {name, width, height, [picture](juce::Image& quarter, int column, int frame) {
                picture->paintFrame(quarter, column, frame);
            }};
}

// Edge blurred by a Gaussian of width sigma: 0.5 at the edge, tending to 1 inside and 0 outside;
// 1.41421356 is the square root of 2.
float erfcProfile(float distance, float edge, float sigma)
{
    return 0.5f * std::erfc((distance - edge) / (sigma * 1.41421356f));
}
} // namespace

// Three knobs per module. For example, k = 4 takes module 1's accent colour and seed 105.
Strip moduleKnobStrip(int k)
{
    KnobLook look;
    look.radius = moduleKnobRadius(k);
    look.capRatio = 0.64f;
    look.pointer = accent(k / 3);
    look.seed = 101U + static_cast<std::uint32_t>(k);
    return knobStrip(design::knobFileNames[k], design::knobRects[k], look);
}

Strip specialKnobStrip(int j)
{
    KnobLook look;
    look.radius = specialKnobRadius(j);
    look.capRatio = j == 1 ? 0.70f : 0.66f;
    look.pointer = juce::Colour(0xff26282c);
    look.seed = 201U + static_cast<std::uint32_t>(j);
    return knobStrip(design::specialKnobFileNames[j], design::specialKnobRects[j], look);
}

// The strip is drawn at a quarter of design size. For example, a 120-unit-wide area gives 30 px,
// and never less than 8.
Strip knobShadowStrip(int k)
{
    // The cast shadow falls down and a little right; it does not turn with the
    // knob, so every frame is the same picture.
    const auto area = rect(design::knobShadowRects[k]);
    const auto knob = rect(design::knobRects[k]);
    const int width = std::max(8, static_cast<int>(std::lround(area.getWidth() / 4.0f)));
    const int height = std::max(8, static_cast<int>(std::lround(area.getHeight() / 4.0f)));
    const float radius = moduleKnobRadius(k);

    juce::Image frame(juce::Image::ARGB, width, height, true);
    Mask alpha(width, height);
    const float sx = area.getWidth() / static_cast<float>(width);
    const float sy = area.getHeight() / static_cast<float>(height);
    // The shadow's centre lies below and slightly right of the knob's centre.
    const auto centre = knob.getCentre() + juce::Point<float>(radius * 0.06f, radius * 0.22f);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const float px = area.getX() + (static_cast<float>(x) + 0.5f) * sx;
            const float py = area.getY() + (static_cast<float>(y) + 0.5f) * sy;
            // Stretching y by 1.04 makes the shadow a little shorter vertically than horizontally.
            const float d = std::hypot(px - centre.x, (py - centre.y) * 1.04f);
            // Distance to the nearest side of the area, so the shadow fades to nothing within 9
            // units of the border instead of being cut off.
            const float edge =
                std::min({px - area.getX(), area.getRight() - px, py - area.getY(), area.getBottom() - py});
            alpha.at(x, y) =
                0.50f * erfcProfile(d, radius * 0.96f, radius * 0.26f) * smoothstep(0.0f, 9.0f, edge);
        }
    }
    paint(frame, alpha, juce::Colour(0xff101014));

    // The painter ignores the frame index and draws the same picture into each cell at column *
    // width.
    return {design::knobFileNames[k], width, height,
            [frame](juce::Image& quarter, int column, int)
            {
                juce::Graphics g(quarter);
                g.drawImageAt(frame, column * frame.getWidth(), 0);
            }};
}
} // namespace artgen
