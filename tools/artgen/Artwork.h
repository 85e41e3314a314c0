#pragma once

// The pictures of the editor: what each file holds and how it is drawn.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace artgen
{
// The faceplate under everything (RGB, 1920 x 1080).
juce::Image drawBase();

// Soft light and shade over the whole window, stored at a quarter of its size.
juce::Image drawShadowBase();

// The output glow over the glow rectangle: the backlit product name.
juce::Image drawGlow();

// The clip light: unlit in the left half, lit in the right half.
juce::Image drawClipLight();

// Draws frame 'frame' of a strip into 'quarter' at column 'column' (frames are
// 'frameWidth' pixels wide, side by side).
using FramePainter = std::function<void(juce::Image& quarter, int column, int frame)>;

struct Strip
{
    juce::String baseName;
    int frameWidth = 0;
    int frameHeight = 0;
    FramePainter paint;
};

Strip moduleKnobStrip(int knob);  // 0..17
Strip specialKnobStrip(int knob); // 0 low cut, 1 tone, 2 high cut, 3 oversample
Strip sliderStrip(int module);    // one thumb per frame
Strip knobShadowStrip(int knob);  // stored at a quarter of the shadow rectangle
Strip sliderShadowStrip(int module);

// Writes the strip's four quarters "<base>_q1.png" .. "<base>_q4.png".
bool writeStrip(const Strip& strip, const juce::File& folder);

// One unit of work of the generator. Jobs that draw text run on the main thread
// only: the framework's font handling is not made for several threads at once.
struct Job
{
    juce::String name;
    bool drawsText = false;
    std::function<bool()> run;
};

// Every job that together writes the whole set of 212 files into 'resources'.
std::vector<Job> artworkJobs(const juce::File& resources);

// The folders those jobs write into: made before the jobs run, so that jobs
// running at once never race to make the same folder.
std::vector<juce::File> artworkFolders(const juce::File& resources);

// The contact sheet and window previews, composed from a drawn set; a preview
// shows the output glow at the given opacity and the clip light lit or not.
bool writeContactSheet(const juce::File& resources, const juce::File& file);
bool writeWindowPreview(const juce::File& resources, const juce::File& file, int width, int height,
                        float glow, bool clipLit);
} // namespace artgen
