/*
 * Builds the list of export jobs for the plugin artwork, each pairing a display name and a text
 * flag with a closure that draws and writes its files when run. Whole images go straight to one
 * PNG through `writePng`. Filmstrips go through `writeStrip`, which splits a strip's frames into
 * four quarter images and calls the strip's paint callback once per frame. Knob, special knob and
 * slider strips go to the Filmstrips folder, and knob and slider shadows go to the Shadows folder.
 * `artworkFolders` names the three folders these jobs write into.
 */
#include "Artwork.h"
#include "Canvas.h"
#include "Geometry.h"

namespace artgen
{
// Each quarter is a fresh transparent image holding `framesPerQuarter` frames side by side, and
// column c of quarter q gets overall frame q * framesPerQuarter + c. The files are named
// `baseName_q1.png` to `baseName_q4.png`. The first failed write returns false at once, so
// quarters already written stay on disk.
bool writeStrip(const Strip& strip, const juce::File& folder)
{
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        juce::Image image(juce::Image::ARGB, strip.frameWidth * framesPerQuarter, strip.frameHeight, true);
        for (int column = 0; column < framesPerQuarter; ++column)
            strip.paint(image, column, quarter * framesPerQuarter + column);
        if (!writePng(image, folder.getChildFile(strip.baseName + "_q" + juce::String(quarter + 1) + ".png")))
            return false;
    }
    return true;
}

namespace
{
juce::File filmstripsIn(const juce::File& resources)
{
    return resources.getChildFile("Filmstrips");
}

juce::File shadowsIn(const juce::File& resources)
{
    return resources.getChildFile("Shadows");
}
} // namespace

// The order is the resources root, then Filmstrips, then Shadows.
std::vector<juce::File> artworkFolders(const juce::File& resources)
{
    return {resources, filmstripsIn(resources), shadowsIn(resources)};
}

std::vector<Job> artworkJobs(const juce::File& resources)
{
    const auto filmstrips = filmstripsIn(resources);
    const auto shadows = shadowsIn(resources);
    std::vector<Job> jobs;

    // The job captures the file and the draw function by value, so nothing is drawn until the job
    // runs.
    const auto image = [&](juce::String name, juce::File file, std::function<juce::Image()> draw, bool text) {
        jobs.push_back({name, text, [file, draw] { return writePng(draw(), file); }});
    };
    const auto strip = [&](Strip s, juce::File folder)
    {
        // The folder prefix keeps job names distinct. A slider strip and its shadow share
        // `sliderFileNames[module]` as `baseName`, so they differ only as Filmstrips/… versus
        // Shadows/….
        const auto name = folder.getFileName() + "/" + s.baseName;
        jobs.push_back({name, false, [s = std::move(s), folder] { return writeStrip(s, folder); }});
    };

    image("Grelvane_Base", resources.getChildFile("Grelvane_Base.png"), drawBase, true);
    image("LED_Green", filmstrips.getChildFile("LED_Green.png"), drawGlow, true);
    image("Grelvane_Shadow", resources.getChildFile("Grelvane_Shadow.png"), drawShadowBase, false);
    image("LED_Red", filmstrips.getChildFile("LED_Red.png"), drawClipLight, false);

    // These fixed counts are the module indices passed to each strip builder: 18 knobs, 4 special
    // knobs and 6 sliders, with one shadow per knob and per slider.
    for (int k = 0; k < 18; ++k)
        strip(moduleKnobStrip(k), filmstrips);
    for (int j = 0; j < 4; ++j)
        strip(specialKnobStrip(j), filmstrips);
    for (int m = 0; m < 6; ++m)
        strip(sliderStrip(m), filmstrips);
    for (int k = 0; k < 18; ++k)
        strip(knobShadowStrip(k), shadows);
    for (int m = 0; m < 6; ++m)
        strip(sliderShadowStrip(m), shadows);
    return jobs;
}
} // namespace artgen
