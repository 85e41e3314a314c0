/*
 * Raster helpers for the artwork generator: maskOf turns a path into a row-major grid of coverage
 * values from 0 to 1, which blur, dropShadow and innerShadow reshape and paint lays onto an ARGB
 * or RGB image in one colour with a little dither. brush adds grain by scaling the pixels already
 * there, using hashNoise, so the same seed always gives the same picture. The text helpers build
 * glyph outlines at baseline 0 and move them into place, and writePng encodes ARGB or RGB images
 * through libpng as straight RGBA or RGB rows, creating the target folder first.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <png.h>

namespace artgen
{
Mask maskOf(const juce::Path& path, int width, int height, const juce::AffineTransform& transform)
{
    // A cleared single-channel image; filling in white leaves each pixel's anti-aliased coverage
    // from 0 to 255.
    juce::Image coverage(juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g(coverage);
        g.setColour(juce::Colours::white);
        g.fillPath(path, transform);
    }
    Mask mask(width, height);
    const juce::Image::BitmapData data(coverage, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* line = data.getLinePointer(y);
        // Coverage is scaled to 0..1; pixelStride is used because the bitmap's pixels need not be
        // one byte apart.
        for (int x = 0; x < width; ++x)
            mask.at(x, y) = static_cast<float>(line[x * data.pixelStride]) / 255.0f;
    }
    return mask;
}

namespace
{
// One box pass along a line of n values spaced 'stride' apart; values beyond the
// ends count as the end values ('clamp') or as zero.
void boxPass(float* line, int n, int stride, int radius, bool clamp, std::vector<float>& scratch)
{
    // The results go to scratch because the running sum still reads original values ahead of the
    // position being written.
    scratch.resize(static_cast<size_t>(n));
    const auto value = [&](int i)
    {
        if (i < 0)
            return clamp ? line[0] : 0.0f;
        if (i >= n)
            return clamp ? line[(n - 1) * stride] : 0.0f;
        return line[i * stride];
    };
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    double sum = 0.0;
    // Starts with the window centred on position 0, covering -radius to radius.
    for (int i = -radius; i <= radius; ++i)
        sum += value(i);
    for (int i = 0; i < n; ++i)
    {
        scratch[static_cast<size_t>(i)] = static_cast<float>(sum) * scale;
        // Slides the window one step: add the value entering on the right, drop the one leaving on
        // the left. With radius 1 and [0, 3, 6], zero edges give [1, 3, 3] and clamped edges give
        // [1, 3, 5].
        sum += value(i + radius + 1) - value(i - radius);
    }
    for (int i = 0; i < n; ++i)
        line[i * stride] = scratch[static_cast<size_t>(i)];
}

void blurWith(Mask& mask, float sigma, bool clamp)
{
    if (sigma <= 0.0f || mask.values.empty())
        return;
    // Three box passes of width w approximate a Gaussian with 3 (w^2 - 1) / 12 = sigma^2.
    const int radius =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) * 0.5f)));
    std::vector<float> scratch;
    // Each of the three passes blurs every row and then every column; columns step through memory
    // by the mask's width.
    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < mask.height; ++y)
            boxPass(&mask.at(0, y), mask.width, 1, radius, clamp, scratch);
        for (int x = 0; x < mask.width; ++x)
            boxPass(&mask.at(x, 0), mask.height, mask.width, radius, clamp, scratch);
    }
}

// Integer hash: xor-shifts and multiplications, so neighbouring inputs give unrelated outputs.
std::uint32_t mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
} // namespace

// Values beyond the mask count as zero, so shapes near the mask's border fade toward it.
void blur(Mask& mask, float sigma)
{
    blurWith(mask, sigma, false);
}

// Keeps the low 24 bits and maps them to about -1..1; the same seed, x and y always give the same
// value.
float hashNoise(std::uint32_t seed, int x, int y)
{
    const auto h = mix(seed ^ mix(static_cast<std::uint32_t>(x) * 0x9e3779b9U ^
                                  mix(static_cast<std::uint32_t>(y) + 0x632be5abU)));
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x7fffff) - 1.0f;
}

void paint(juce::Image& image, const Mask& mask, juce::Colour colour, float opacity, int x0, int y0)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    const float baseAlpha = colour.getFloatAlpha() * opacity;
    for (int y = 0; y < mask.height; ++y)
    {
        const int ty = y + y0;
        if (ty < 0 || ty >= image.getHeight())
            continue;
        for (int x = 0; x < mask.width; ++x)
        {
            const int tx = x + x0;
            if (tx < 0 || tx >= image.getWidth())
                continue;
            // The mask value is scaled by the colour's alpha and the opacity, and pixels with
            // nothing to add are skipped.
            const float a = std::clamp(mask.at(x, y) * baseAlpha, 0.0f, 1.0f);
            if (a <= 0.0f)
                continue;
            // A little dither keeps faint, wide gradients from banding in 8 bits.
            const float dithered = a * 255.0f + 0.5f + 0.45f * hashNoise(0x51ed270bU, tx, ty);
            const auto alpha = static_cast<juce::uint8>(std::clamp(dithered, 0.0f, 255.0f));
            if (alpha == 0)
                continue;
            // The source pixel is premultiplied because the blend expects a premultiplied source.
            juce::PixelARGB source(alpha, colour.getRed(), colour.getGreen(), colour.getBlue());
            source.premultiply();
            auto* pixel = data.getPixelPointer(tx, ty);
            // Only ARGB and RGB images are blended; other formats are left unchanged.
            if (image.getFormat() == juce::Image::ARGB)
                reinterpret_cast<juce::PixelARGB*>(pixel)->blend(source);
            else if (image.getFormat() == juce::Image::RGB)
                reinterpret_cast<juce::PixelRGB*>(pixel)->blend(source);
        }
    }
}

Mask dropShadow(const juce::Path& shape, int width, int height, float dx, float dy, float sigma)
{
    // The shape is offset by dx, dy before blurring, within a mask of the given size.
    auto mask = maskOf(shape, width, height, juce::AffineTransform::translation(dx, dy));
    blur(mask, sigma);
    return mask;
}

Mask innerShadow(const juce::Path& shape, int width, int height, float dx, float dy, float sigma)
{
    // Coverage of the unshifted shape, used at the end to keep the shadow inside it.
    const auto inside = maskOf(shape, width, height);
    auto outside = maskOf(shape, width, height, juce::AffineTransform::translation(dx, dy));
    for (auto& v : outside.values)
        v = 1.0f - v;
    // The inverted mask is 1 outside the shifted shape; clamped edges keep that outside value at
    // the mask's border, where zero-padding would fade it.
    blurWith(outside, sigma, true);
    for (size_t i = 0; i < outside.values.size(); ++i)
        outside.values[i] *= inside.values[i];
    return outside;
}

namespace
{
float smoothNoise(std::uint32_t seed, float t, int line)
{
    const float f = std::floor(t);
    const float u = t - f;
    // Smoothstep between the lattice values at i and i + 1: t = 2.25 gives u = 0.25 and s of about
    // 0.156.
    const float s = u * u * (3.0f - 2.0f * u);
    const int i = static_cast<int>(f);
    return hashNoise(seed, i, line) * (1.0f - s) + hashNoise(seed, i + 1, line) * s;
}
} // namespace

void brush(juce::Image& image, juce::Rectangle<int> area, std::uint32_t seed, float amount, bool alongX)
{
    // The area is clipped to the image first, so an area partly off the image is allowed.
    area = area.getIntersection(image.getBounds());
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int along = alongX ? x : y;
            const int across = alongX ? y : x;
            // Each line of the grain has its own brightness, drifting slowly along
            // its length, over a faint per-pixel speckle.
            const float v = 0.50f * hashNoise(seed, across) +
                            0.35f * smoothNoise(seed + 17U, static_cast<float>(along) / 90.0f, across) +
                            0.15f * hashNoise(seed + 41U, x, y);
            // The three weights sum to 1, so v stays within about -1..1; amount 0.1 and v = -0.5
            // give a gain of 0.95, which turns a channel of 200 into 190.
            const float gain = 1.0f + amount * v;
            auto c = data.getPixelColour(x, y);
            const auto scaled = [&](juce::uint8 channel) {
                return static_cast<juce::uint8>(
                    std::clamp(static_cast<float>(channel) * gain + 0.5f, 0.0f, 255.0f));
            };
            // Colour channels are scaled; alpha is kept as it was.
            data.setPixelColour(
                x, y,
                juce::Colour(scaled(c.getRed()), scaled(c.getGreen()), scaled(c.getBlue()), c.getAlpha()));
        }
    }
}

juce::Path textOutline(const juce::String& text, const juce::Font& font, float tracking)
{
    juce::GlyphArrangement glyphs;
    // The text is laid out at origin 0, 0, so the outline's baseline is y = 0; tracking is passed
    // as the font's extra kerning factor.
    glyphs.addLineOfText(font.withExtraKerningFactor(tracking), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath(outline);
    // Text that is not blank yet gives an empty outline ends the process with exit code 1.
    if (outline.isEmpty() && text.trim().isNotEmpty())
    {
        std::cerr << "grelvane_artgen: the typeface \"" << font.getTypefaceName() << "\" / \""
                  << font.getTypefaceStyle()
                  << "\" drew nothing; install the DejaVu fonts (fonts-dejavu-core, fonts-dejavu-extra)\n";
        std::exit(1);
    }
    return outline;
}

juce::Path placeCentred(juce::Path outline, float centreX, float baselineY)
{
    const auto bounds = outline.getBounds();
    // Centres the ink horizontally on centreX and moves the baseline from 0 to baselineY.
    outline.applyTransform(juce::AffineTransform::translation(centreX - bounds.getCentreX(), baselineY));
    return outline;
}

juce::Path placeLeft(juce::Path outline, float left, float baselineY)
{
    const auto bounds = outline.getBounds();
    // Puts the left edge of the ink, not the layout origin, at left.
    outline.applyTransform(juce::AffineTransform::translation(left - bounds.getX(), baselineY));
    return outline;
}

juce::Font captionFont(float height)
{
    return juce::Font("DejaVu Sans", "Condensed Bold", height);
}

juce::Font wordmarkFont(float height)
{
    return juce::Font("DejaVu Sans", "ExtraLight", height);
}

juce::Font makerFont(float height)
{
    return juce::Font("DejaVu Sans", "Bold", height);
}

bool makeFolder(const juce::File& folder)
{
    // The framework's createDirectory fails when another thread makes a folder
    // on the path between its check and its mkdir; this one takes that as success.
    std::error_code error;
    // The error code is ignored; success is judged only by whether the folder exists afterwards,
    // so an existing folder counts as success.
    std::filesystem::create_directories(folder.getFullPathName().toStdString(), error);
    return folder.isDirectory();
}

namespace
{
void writeToStream(png_structp png, png_bytep data, png_size_t length)
{
    // A failed write raises a libpng error, which jumps back to the setjmp in encode.
    if (!static_cast<juce::OutputStream*>(png_get_io_ptr(png))->write(data, length))
        png_error(png, "write failed");
}

// Does nothing; the file's stream is flushed by writePng(File) once encoding ends.
void flushStream(png_structp) {}

// One row's samples as the framework's own PNG writer gives them, so that the
// pictures decode to the same pixels: straight (not premultiplied) RGBA for a
// picture with alpha, RGB for an opaque one.
void rowSamples(const juce::Image::BitmapData& pixels, int y, bool alpha, png_bytep out)
{
    const auto* src = pixels.getLinePointer(y);
    for (int x = 0; x < pixels.width; ++x, src += pixels.pixelStride)
    {
        if (alpha)
        {
            // A copy of the pixel is unpremultiplied, so the image itself stays unchanged.
            auto p = *reinterpret_cast<const juce::PixelARGB*>(src);
            p.unpremultiply();
            *out++ = p.getRed();
            *out++ = p.getGreen();
            *out++ = p.getBlue();
            *out++ = p.getAlpha();
        }
        else
        {
            const auto& p = *reinterpret_cast<const juce::PixelRGB*>(src);
            *out++ = p.getRed();
            *out++ = p.getGreen();
            *out++ = p.getBlue();
        }
    }
}

// libpng reports an error by jumping back to the setjmp here; nothing between
// here and there owns anything to destroy.
bool encode(png_structp png, png_infop info, const juce::Image::BitmapData& pixels, bool alpha, png_bytep row,
            juce::OutputStream& out)
{
    // setjmp returns nonzero when libpng jumps back after an error, and encode then reports false.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;

    png_set_write_fn(png, &out, writeToStream, flushStream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height),
                 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The editor decodes all of these when its first window opens. On this
    // artwork (flat areas, long repeats) rows stored unfiltered and deflated
    // hard decode fastest and make the smallest files too.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Compression level 9 is the highest zlib level.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y)
    {
        rowSamples(pixels, y, alpha, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}
} // namespace

bool writePng(const juce::Image& image, juce::OutputStream& stream)
{
    // Only valid ARGB or RGB images are written; anything else returns false before libpng is
    // touched.
    if (!image.isValid() || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return false;

    auto png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    auto info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }

    const bool alpha = image.getFormat() == juce::Image::ARGB;
    // One row buffer, four bytes per pixel with alpha and three without, reused for every row.
    std::vector<png_byte> row(static_cast<std::size_t>(image.getWidth()) * (alpha ? 4 : 3));
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    const bool written = encode(png, info, pixels, alpha, row.data(), stream);
    // The libpng structures are freed whether encoding succeeded or not.
    png_destroy_write_struct(&png, &info);
    return written;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    if (!makeFolder(file.getParentDirectory()))
        return false;
    // Deleted first because the framework's FileOutputStream appends to a file that already
    // exists.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return false;
    const bool written = writePng(image, stream);
    stream.flush();
    // Success needs both a full encode and a stream with no failed write or flush.
    return written && !stream.getStatus().failed();
}
} // namespace artgen
