#pragma once

#include "tools/aaxhost/AaxPlugin.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// What our AAX host does around the plug-in: rendering, sessions on disk,
// comparing renders and showing the editor in a window of its own.
namespace grelvane::aaxhost
{
// Runs the audio through the instance in place, in blocks of at most
// blockSize, confirming the plug-in's requests between blocks as a host does.
void render(AaxInstance& instance, juce::AudioBuffer<float>& audio, int blockSize);

// The chunks of a session in a file of their own: per chunk its type and the
// whole record, each preceded by its length.
bool writeChunks(const juce::File& file, const std::vector<Chunk>& chunks, juce::String& error);
bool readChunks(const juce::File& file, std::vector<Chunk>& chunks, juce::String& error);

struct Difference
{
    bool sameShape = false; // channel and sample counts
    float largest = 0.0f;   // the largest difference of two samples
    int64_t firstAt = -1;   // the first sample that differs, -1 when none does
    bool identical() const { return sameShape && firstAt < 0; }
};
Difference compare(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// A top-level window of the host on the X display, in which the plug-in's
// editor is shown through the GUI object's native view container. Message
// thread only; needs an X display (xvfb-run provides one).
class HostWindow
{
public:
    // Null, with the reason in error, without an X display or an editor.
    static std::unique_ptr<HostWindow> open(AaxInstance& instance, juce::String& error);
    // Closes the editor (the GUI object goes) and then the window.
    ~HostWindow();

    AaxEditor& editor() const { return *session; }
    unsigned long nativeWindow() const;
    // Waits (bounded) until the plug-in's window shows inside the host's.
    bool waitUntilShown(int timeoutMs) const;
    // What the screen shows of the window; a null image when it is not on screen.
    juce::Image capture() const;
    // The size of the plug-in's window inside the host's, as the screen has
    // it; empty when it has none.
    juce::Rectangle<int> pluginWindowSize() const;
    // A drag of the user's mouse, from one point of the window to another.
    bool drag(juce::Point<int> from, juce::Point<int> to) const;
    // Gives the host's window a size and the plug-in's window in it the same,
    // as a host that sizes the plug-in's window with its own does (a maximised
    // window), without asking the plug-in first. False without a plug-in's window.
    bool forceSize(int width, int height);

private:
    class Frame;
    HostWindow() = default;

    std::unique_ptr<Frame> frame;
    std::unique_ptr<AaxEditor> session;
};
} // namespace grelvane::aaxhost
