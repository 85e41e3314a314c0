// The generated editor pictures: every file the image set loads is there and
// decodes, strips are whole frames in the arrangement the renderer reads, knob
// pointers and band thumbs move the way the controls do, and the plug-in finds
// the copy in its bundle; the generator writes them so that they decode to the
// pixels the framework's own writer would give.

#include "editor/DesignLayout.h"
#include "editor/KSGrelvaneAudioProcessorEditor.h"
#include "processor/ResourceFolder.h"
#include "tools/artgen/Canvas.h"
#include "tools/artgen/Geometry.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace
{
namespace design = grelvane::design;

// Each strip is split into four files of this many frames, so frames run 0 to 127: frame 64, for
// example, is column 0 of the third quarter.
constexpr int quarterFrames = 32;

// One strip, named by folder and base name; frame stays null for shadows, so the size check that
// compares against a design rectangle skips them.
struct StripFiles
{
    juce::String folder; // "Filmstrips" or "Shadows"
    juce::String baseName;
    const design::Rect* frame = nullptr; // design size of a frame when stored at full size
};

// Builds 18 knob, 4 special knob and 6 slider filmstrips plus 18 knob and 6 slider shadows, 52
// strips in all, each read from four quarter files.
std::vector<StripFiles> strips()
{
    std::vector<StripFiles> list;
    for (int k = 0; k < 18; ++k)
        list.push_back({"Filmstrips", design::knobFileNames[k], &design::knobRects[k]});
    for (int j = 0; j < 4; ++j)
        list.push_back({"Filmstrips", design::specialKnobFileNames[j], &design::specialKnobRects[j]});
    for (int m = 0; m < 6; ++m)
        list.push_back({"Filmstrips", design::sliderFileNames[m], &design::sliderRects[m]});
    for (int k = 0; k < 18; ++k)
        list.push_back({"Shadows", design::knobFileNames[k], nullptr});
    for (int m = 0; m < 6; ++m)
        list.push_back({"Shadows", design::sliderFileNames[m], nullptr});
    return list;
}

// Four single pictures plus 52 strips times four quarters gives 4 + 208 = 212 names, the count the
// first parameterised test asserts.
std::vector<juce::String> expectedFiles()
{
    std::vector<juce::String> files{"Grelvane_Base.png", "Grelvane_Shadow.png", "Filmstrips/LED_Red.png",
                                    "Filmstrips/LED_Green.png"};
    for (const auto& s : strips())
        for (int q = 1; q <= 4; ++q)
            files.push_back(s.folder + "/" + s.baseName + "_q" + juce::String(q) + ".png");
    return files;
}

// Every picture of a folder, decoded once for all tests.
const std::map<juce::String, juce::Image>& picturesIn(const juce::File& folder)
{
    // Keyed by full path so the generated folder and the bundle folder are each decoded once per
    // run; a file that fails to decode is stored as an invalid image and never retried.
    static std::map<juce::String, std::map<juce::String, juce::Image>> cache;
    auto& pictures = cache[folder.getFullPathName()];
    if (pictures.empty())
        for (const auto& name : expectedFiles())
            pictures[name] = juce::ImageFileFormat::loadFrom(folder.getChildFile(name));
    return pictures;
}

// One frame of a strip, cut out the way the renderer addresses it.
juce::Image frameOf(const std::map<juce::String, juce::Image>& pictures, const juce::String& folder,
                    const juce::String& baseName, int frame)
{
    // The quarter file is frame / 32 + 1 and the column is frame % 32: frame 95 reads the third
    // quarter's column 31, at x = 31 * width.
    const auto& quarter =
        pictures.at(folder + "/" + baseName + "_q" + juce::String(frame / quarterFrames + 1) + ".png");
    // Integer division; a quarter whose width is not a multiple of 32 would shift every later
    // frame, which the stacking test checks.
    const int width = quarter.getWidth() / quarterFrames;
    return quarter.getClippedImage({(frame % quarterFrames) * width, 0, width, quarter.getHeight()});
}

// A parameter of the folder tests: a label used for test names and printing, and a function that
// locates the folder when a test runs.
struct Folder
{
    const char* what;
    juce::File (*find)();
};

// Lets googletest print the parameter by its label in failure messages instead of as raw bytes.
void PrintTo(const Folder& folder, std::ostream* out)
{
    *out << folder.what;
}

juce::File generatedFolder()
{
    return juce::File(GRELVANE_ARTWORK_DIR);
}

#ifdef GRELVANE_VST3_BUNDLE
// Returns the binary in the first child folder matching *-linux, or an empty File when there is
// none, which then fails the existence check below.
juce::File bundleBinary()
{
    // Contents/<architecture>-linux/Grelvane.so
    const auto contents = juce::File(GRELVANE_VST3_BUNDLE).getChildFile("Contents");
    for (const auto& folder : contents.findChildFiles(juce::File::findDirectories, false, "*-linux"))
        return folder.getChildFile("Grelvane.so");
    return {};
}

// Goes through the plug-in's own lookup, so the bundle instantiation checks the folder the plug-in
// would read at run time.
juce::File bundleFolder()
{
    return grelvane::findResourceFolderFor(bundleBinary());
}
#endif

class ArtworkSet : public ::testing::TestWithParam<Folder>
{
protected:
    // The folder is found anew on each call; pictures() still decodes only once per path through
    // the cache.
    juce::File folder() const { return GetParam().find(); }
    const std::map<juce::String, juce::Image>& pictures() const { return picturesIn(folder()); }
};

TEST_P(ArtworkSet, HoldsAllTwoHundredTwelveFilesDecodable)
{
    const auto files = expectedFiles();
    ASSERT_EQ(files.size(), 212u);
    for (const auto& name : files)
    {
        // Existence and decoding are checked apart, so a file that is present but undecodable is
        // reported as such.
        EXPECT_TRUE(folder().getChildFile(name).existsAsFile()) << name;
        EXPECT_TRUE(pictures().at(name).isValid()) << name << " does not decode";
    }
}

TEST_P(ArtworkSet, StripsAreFourQuartersOfThirtyTwoWholeFrames)
{
    for (const auto& s : strips())
    {
        const auto& first = pictures().at(s.folder + "/" + s.baseName + "_q1.png");
        for (int q = 1; q <= 4; ++q)
        {
            const auto name = s.folder + "/" + s.baseName + "_q" + juce::String(q) + ".png";
            const auto& quarter = pictures().at(name);
            // A multiple of 32 keeps frameOf from losing columns; the positive check excludes an
            // empty strip, and all four quarters must match the first.
            EXPECT_EQ(quarter.getWidth() % quarterFrames, 0) << name;
            EXPECT_GT(quarter.getWidth(), 0) << name;
            EXPECT_EQ(quarter.getBounds(), first.getBounds()) << name;
        }
        // Controls are stored at their design size, so a full-size window draws them 1:1.
        if (s.frame != nullptr)
        {
            // The design rectangle's floating size is truncated, so a frame must be exactly its
            // whole-pixel width and height.
            EXPECT_EQ(first.getWidth() / quarterFrames, static_cast<int>(s.frame->w)) << s.baseName;
            EXPECT_EQ(first.getHeight(), static_cast<int>(s.frame->h)) << s.baseName;
        }
    }
}

TEST_P(ArtworkSet, ClipLightIsUnlitLeftAndLitRight)
{
    const auto& led = pictures().at("Filmstrips/LED_Red.png");
    ASSERT_EQ(led.getWidth() % 2, 0) << "an odd width would lose a column between the halves";
    const int half = led.getWidth() / 2;
    // Red weighted by alpha, so transparent pixels add nothing whatever colour they hold.
    const auto redLight = [&](int x0)
    {
        double sum = 0.0;
        for (int y = 0; y < led.getHeight(); ++y)
            for (int x = x0; x < x0 + half; ++x)
            {
                const auto c = led.getPixelAt(x, y);
                sum += c.getFloatAlpha() * c.getFloatRed();
            }
        return sum;
    };
    // The right, lit half must carry more than three times the left half's red.
    EXPECT_GT(redLight(half), 3.0 * redLight(0));
}

// The module knobs' pointer is drawn in the module's colour: its direction must
// follow the frame, clockwise from -135 to +135 degrees, across the quarters.
TEST_P(ArtworkSet, KnobPointersTurnClockwiseThroughTheFrames)
{
    for (int k = 0; k < 18; ++k)
    {
        // Three knobs per module: knobs 0 to 2 use the first module's colour, 15 to 17 the sixth.
        const juce::Colour accent(design::moduleColours[k / 3]);
        // Both ends of the range and both sides of the first quarter boundary (31 and 32).
        for (const int frame : {0, 31, 32, 64, 95, 127})
        {
            const auto image = frameOf(pictures(), "Filmstrips", design::knobFileNames[k], frame);
            double sx = 0.0, sy = 0.0;
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt(x, y);
                    // A pixel counts as pointer only when fully opaque and within a summed RGB
                    // distance of 40 from the module colour.
                    const int distance = std::abs(c.getRed() - accent.getRed()) +
                                         std::abs(c.getGreen() - accent.getGreen()) +
                                         std::abs(c.getBlue() - accent.getBlue());
                    if (c.getAlpha() == 255 && distance < 40)
                    {
                        // Offsets from the image centre, measured at pixel centres; y grows
                        // downward.
                        sx += x + 0.5 - image.getWidth() * 0.5;
                        sy += y + 0.5 - image.getHeight() * 0.5;
                        ++count;
                    }
                }
            ASSERT_GT(count, 5) << design::knobFileNames[k] << " frame " << frame << " shows no pointer";
            // Angle from straight up, clockwise positive because y points down: pointer pixels
            // right of centre give sx > 0, sy near 0, hence 90 degrees.
            const double measured = std::atan2(sx, -sy) * 180.0 / std::numbers::pi;
            // Frame 0 gives -135, frame 127 gives +135, frame 64 about 1.06 degrees.
            const double expected = -135.0 + 270.0 * frame / 127.0;
            EXPECT_NEAR(measured, expected, 8.0) << design::knobFileNames[k] << " frame " << frame;
        }
    }
}

// Each band slider frame holds one thumb at proportion frame / 127 along the
// track, kept inside the slider so both thumbs show at the ends.
TEST_P(ArtworkSet, SliderThumbsRunAlongTheTrackInsideTheFrame)
{
    for (int m = 0; m < 6; ++m)
    {
        // Starts below any centre so the first frame always passes the rising check.
        double previous = -1.0;
        for (const int frame : {0, 31, 32, 64, 95, 127})
        {
            const auto image = frameOf(pictures(), "Filmstrips", design::sliderFileNames[m], frame);
            double sum = 0.0, weight = 0.0;
            int left = image.getWidth(), right = -1;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    // Alpha-weighted mean of pixel-centre x; left and right track any pixel with
                    // nonzero alpha.
                    const float a = image.getPixelAt(x, y).getFloatAlpha();
                    sum += a * (x + 0.5);
                    weight += a;
                    if (a > 0.0f)
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            ASSERT_GT(weight, 0.0) << design::sliderFileNames[m] << " frame " << frame << " is empty";
            const double centre = sum / weight;
            // A 12-pixel margin each side: for a 300-wide frame, frame 0 expects 12 and frame 127
            // expects 288.
            const double expected = 12.0 + (image.getWidth() - 24.0) * frame / 127.0;
            EXPECT_NEAR(centre, expected, 1.5) << design::sliderFileNames[m] << " frame " << frame;
            // Centres must rise strictly through the listed frames.
            EXPECT_GT(centre, previous);
            // No visible pixel may touch the first or last column, which would mean the thumb is
            // clipped.
            EXPECT_GT(left, 0) << "thumb cut off at the start";
            EXPECT_LT(right, image.getWidth() - 1) << "thumb cut off at the end";
            previous = centre;
        }
    }
}

// The scale printed along each band slider marks a frequency where the
// window's band slider puts it; at the design size the window shows the
// faceplate 1:1.
TEST(ArtworkGeometry, BandScaleMarksEachFrequencyWhereTheBandSliderPutsIt)
{
    // The real processor and editor, so the printed scale is compared with the slider the window
    // actually lays out.
    KSGrelvaneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
    auto* editor = dynamic_cast<KSGrelvaneAudioProcessorEditor*>(window.get());
    ASSERT_NE(editor, nullptr);
    // The design size, where editor coordinates equal faceplate coordinates.
    editor->setSize(1920, 1080);

    for (int m = 0; m < 6; ++m)
    {
        const auto& band = editor->getBandSlider(m);
        // Each mark's x as printed must lie within 0.05 px of the slider's left edge plus its
        // position for that frequency.
        for (const double hz : artgen::bandScaleMarks)
            EXPECT_NEAR(artgen::bandScaleX(artgen::rect(design::sliderRects[m]), hz),
                        static_cast<float>(band.getX()) + band.getPositionOfValue(hz), 0.05f)
                << design::sliderFileNames[m] << " at " << hz << " Hz";
    }
}

// The generated folder always; the bundle copy only when the build defines the bundle path.
std::vector<Folder> folders()
{
    std::vector<Folder> list{{"generated", generatedFolder}};
#ifdef GRELVANE_VST3_BUNDLE
    list.push_back({"bundle", bundleFolder});
#endif
    return list;
}

// Test names take the label as suffix, so each label must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Folders, ArtworkSet, ::testing::ValuesIn(folders()),
                         [](const auto& param) { return std::string(param.param.what); });

#ifdef GRELVANE_VST3_BUNDLE
TEST(ArtworkBundle, PluginFindsThePicturesInItsBundleResources)
{
    const auto binary = bundleBinary();
    ASSERT_TRUE(binary.existsAsFile()) << binary.getFullPathName();
    // The lookup must resolve to Contents/Resources beside the binary's architecture folder.
    EXPECT_EQ(grelvane::findResourceFolderFor(binary),
              juce::File(GRELVANE_VST3_BUNDLE).getChildFile("Contents").getChildFile("Resources"));
}
#endif
// The generator stores its pictures in a form that decodes faster than what the
// framework's own PNG writer makes, and to the same pixels: premultiplied
// pixels of every alpha stored as straight alpha, opaque pictures as RGB, rows
// of any width.
TEST(ArtworkWriter, PicturesDecodeToThePixelsOfTheFrameworksWriter)
{
    // One column per alpha value 0 to 255 and four rows of varying colour, so every alpha level
    // goes through the writer.
    juce::Image everyAlpha(juce::Image::ARGB, 256, 4, true);
    for (int a = 0; a < 256; ++a)
        for (int y = 0; y < 4; ++y)
            everyAlpha.setPixelAt(
                a, y,
                juce::Colour(static_cast<juce::uint8>(a * 7 + y * 61), static_cast<juce::uint8>(255 - a),
                             static_cast<juce::uint8>(a * 3 + y), static_cast<juce::uint8>(a)));
    // Opaque and 33 wide, so the writer takes the RGB path with rows of an odd byte length.
    juce::Image opaqueOddWidth(juce::Image::RGB, 33, 5, true);
    juce::Random random(7);
    for (int x = 0; x < 33; ++x)
        for (int y = 0; y < 5; ++y)
            opaqueOddWidth.setPixelAt(x, y, juce::Colour(random.nextInt()).withAlpha(1.0f));
    // A single ARGB pixel, the smallest picture either writer can be given.
    juce::Image onePixel(juce::Image::ARGB, 1, 1, false);
    onePixel.setPixelAt(0, 0, juce::Colour(0x80402010));

    const std::pair<const char*, juce::Image> cases[] = {
        {"every alpha", everyAlpha}, {"opaque, odd width", opaqueOddWidth}, {"one pixel", onePixel}};
    for (const auto& [what, image] : cases)
    {
        juce::MemoryOutputStream ours, framework;
        ASSERT_TRUE(artgen::writePng(image, ours)) << what;
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, framework)) << what;

        // Both streams are read back by the framework's own decoder, so the comparison is of
        // pixels, not of file bytes.
        const auto decoded = juce::ImageFileFormat::loadFrom(ours.getData(), ours.getDataSize());
        const auto expected = juce::ImageFileFormat::loadFrom(framework.getData(), framework.getDataSize());
        ASSERT_TRUE(decoded.isValid() && expected.isValid()) << what;
        // Format and bounds are asserted first so the row comparison below reads the same number
        // of bytes from both images.
        ASSERT_EQ(decoded.getFormat(), expected.getFormat()) << what;
        ASSERT_EQ(decoded.getBounds(), expected.getBounds()) << what;
        const juce::Image::BitmapData a(decoded, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
        // Compared row by row over width times pixel stride, leaving out any padding past the end
        // of each line.
        for (int y = 0; y < decoded.getHeight(); ++y)
            EXPECT_EQ(std::memcmp(a.getLinePointer(y), b.getLinePointer(y),
                                  static_cast<std::size_t>(decoded.getWidth() * a.pixelStride)),
                      0)
                << what << ", row " << y;
    }
}
} // namespace
