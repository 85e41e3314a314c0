/*
 * Host-side helpers around an AAX instance: render pushes a buffer through the instance in place,
 * block by block; writeChunks and readChunks store a session's chunks as a flat run of type,
 * length and record bytes; compare reports where and by how much two renders differ.
 * HostWindow::open makes a black top-level Frame, lets messages run so it gets a native window,
 * passes that handle to the instance's editor as its parent, then sizes the frame to the editor's
 * reported size. The other HostWindow methods read or drive the screen through that same native
 * handle, and destruction closes the editor before the frame that contains it.
 */
#include "tools/aaxhost/AaxSession.h"

#include "tools/host/HostedPlugin.h"
#include "tools/host/ScreenAccess.h"

#include <cmath>

namespace grelvane::aaxhost
{
void render(AaxInstance& instance, juce::AudioBuffer<float>& audio, int blockSize)
{
    // One pointer per channel, reused for every block; the pointers are refilled each block
    // because they point at the block's start.
    std::vector<float*> channels(static_cast<size_t>(audio.getNumChannels()));
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples at block 512 give blocks of 512 and 488.
        const int length = std::min(blockSize, audio.getNumSamples() - start);
        for (size_t channel = 0; channel < channels.size(); ++channel)
            channels[channel] = audio.getWritePointer(static_cast<int>(channel), start);
        // Each process call is preceded by confirming the plug-in's pending requests.
        instance.confirmRequests();
        instance.process(channels.data(), length);
    }
}

bool writeChunks(const juce::File& file, const std::vector<Chunk>& chunks, juce::String& error)
{
    juce::MemoryOutputStream out;
    for (const Chunk& chunk : chunks)
    {
        // Per chunk: the type and the record's byte count as ints from the JUCE stream, then the
        // raw record, which is the layout readChunks expects.
        out.writeInt(static_cast<int>(chunk.type));
        out.writeInt(static_cast<int>(chunk.record.size()));
        out.write(chunk.record.data(), chunk.record.size());
    }
    if (!file.replaceWithData(out.getData(), out.getDataSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

bool readChunks(const juce::File& file, std::vector<Chunk>& chunks, juce::String& error)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }
    juce::MemoryInputStream in(data, false);
    // The output is cleared first; after a failure it holds the chunks read before the bad one,
    // and an empty file yields no chunks and true.
    chunks.clear();
    while (!in.isExhausted())
    {
        Chunk chunk;
        chunk.type = static_cast<uint32_t>(in.readInt());
        const int size = in.readInt();
        // A length smaller than one AAX_ChunkRecord, or longer than what is left of the file,
        // rejects the whole file; a truncated length field reads as 0 and is rejected the same
        // way.
        if (size < static_cast<int>(sizeof(AAX_ChunkRecord)) || size > in.getNumBytesRemaining())
        {
            error = file.getFullPathName() + " is not a session saved by this host";
            return false;
        }
        chunk.record.resize(static_cast<size_t>(size));
        in.read(chunk.record.data(), size);
        chunks.push_back(std::move(chunk));
    }
    return true;
}

Difference compare(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference difference;
    // Shapes that differ return at once with largest 0 and firstAt -1, and identical() is still
    // false because sameShape is false.
    difference.sameShape = a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples();
    if (!difference.sameShape)
        return difference;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample(channel, i);
            const float y = b.getSample(channel, i);
            // Bit for bit: the same value, or NaN against NaN.
            if (x == y || (std::isnan(x) && std::isnan(y)))
                continue;
            // When one sample is NaN and the other is not, abs(x - y) is NaN and std::max keeps
            // the old value, so that sample sets firstAt but not largest.
            difference.largest = std::max(difference.largest, std::abs(x - y));
            // firstAt is the earliest sample index over all channels: a difference at 500 in
            // channel 0 and at 20 in channel 1 gives 20, with no channel recorded.
            if (difference.firstAt < 0 || i < difference.firstAt)
                difference.firstAt = i;
        }
    return difference;
}

// The host's own window: plain, black, the editor's size once it is known.
class HostWindow::Frame final : public juce::Component
{
public:
    // Put on the desktop and made visible in the constructor so the component has a peer, and so a
    // native handle, straight away.
    Frame()
    {
        setOpaque(true);
        setBounds(0, 0, 400, 300);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    // Returns 0 while the component has no peer; HostWindow::open treats 0 as a window that did
    // not open.
    unsigned long nativeWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
    }
};

std::unique_ptr<HostWindow> HostWindow::open(AaxInstance& instance, juce::String& error)
{
    if (!host::screen::isAvailable())
    {
        error = "no X display to open the editor on (run under xvfb-run)";
        return {};
    }
    // Called before any window is made, once the display is known to be there.
    host::screen::tolerateErrors();

    std::unique_ptr<HostWindow> window(new HostWindow());
    window->frame = std::make_unique<Frame>();
    // Pending messages run before the handle is read, so the new frame's peer has been handled.
    host::dispatchPendingMessages();
    const unsigned long handle = window->frame->nativeWindow();
    if (handle == 0)
    {
        error = "the host's window did not open";
        return {};
    }
    // The frame's native handle becomes the editor's parent window.
    window->session = instance.openEditor(reinterpret_cast<void*>(handle));
    AAX_ViewSize size{};
    // Returning null here destroys the half-built window through its destructor, closing any
    // editor session before the frame.
    if (window->session->gui() == nullptr || !window->session->querySize(size))
    {
        error = "the plug-in has no editor";
        return {};
    }
    // The editor reports a floating-point size; it is rounded to whole pixels for the frame.
    window->frame->setSize(juce::roundToInt(size.horizontal), juce::roundToInt(size.vertical));
    host::dispatchPendingMessages();
    return window;
}

HostWindow::~HostWindow()
{
    // The editor session goes first, while its parent window still exists; the pending messages
    // then let the frame's closing be handled.
    session.reset();
    frame.reset();
    host::dispatchPendingMessages();
}

unsigned long HostWindow::nativeWindow() const
{
    return frame->nativeWindow();
}

bool HostWindow::waitUntilShown(int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        host::dispatchPendingMessages();
        host::screen::Pixels pixels;
        // The frame paints only black, so any pixel whose RGB is not zero (alpha ignored) means
        // the plug-in has drawn something.
        if (host::screen::capture(nativeWindow(), pixels))
            for (const auto argb : pixels.argb)
                if ((argb & 0x00FFFFFF) != 0) // anything but the host's black
                    return true;
        // Polls every 20 ms until the deadline, so it waits at most roughly timeoutMs plus one
        // capture.
        juce::Thread::sleep(20);
    }
    return false;
}

juce::Image HostWindow::capture() const
{
    host::screen::Pixels pixels;
    if (!host::screen::capture(nativeWindow(), pixels))
        return {};
    // The captured pixels are row-major ARGB, index y * width + x, copied one by one into a new
    // ARGB image.
    juce::Image image(juce::Image::ARGB, pixels.width, pixels.height, false);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt(x, y, juce::Colour(pixels.argb[static_cast<size_t>(y * pixels.width + x)]));
    return image;
}

juce::Rectangle<int> HostWindow::pluginWindowSize() const
{
    int width = 0, height = 0;
    // An empty rectangle when the screen reports no child window.
    if (!host::screen::childSize(nativeWindow(), width, height))
        return {};
    return {width, height};
}

bool HostWindow::drag(juce::Point<int> from, juce::Point<int> to) const
{
    return host::screen::drag(nativeWindow(), from.x, from.y, to.x, to.y);
}

bool HostWindow::forceSize(int width, int height)
{
    // The host's frame is resized first and its messages handled, then the plug-in's child window
    // is set to the same size directly, bypassing the plug-in.
    frame->setSize(width, height);
    host::dispatchPendingMessages();
    return host::screen::resizeChild(nativeWindow(), width, height);
}
} // namespace grelvane::aaxhost
