/*
 * Shows a plug-in's editor in a desktop window and drives it for tests. EditorWindow::open checks
 * for a display, creates the editor and wraps it in a Frame, the top-level component that owns it
 * and follows its size. Resizing and closing go through the editor and are followed by draining
 * the message queue, so the plug-in's reaction lands before the caller continues. Captures and
 * clicks reach the screen helpers by native window handle. takeScreenshots ties these together
 * with live playback and writes each capture as a PNG.
 */
#include "tools/host/EditorWindow.h"

#include "tools/host/LivePlayback.h"
#include "tools/host/ScreenAccess.h"

namespace grelvane::host
{
// The host's top-level window: it holds the editor and follows its size.
class EditorWindow::Frame final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Frame(std::unique_ptr<juce::AudioProcessorEditor> editorToShow)
        : editor(std::move(editorToShow))
    {
        setOpaque(true);
        addAndMakeVisible(*editor);
        // Listening to the editor lets the frame follow sizes the plug-in sets on its own, not
        // only the ones the host asks for.
        editor->addComponentListener(this);
        setBounds(0, 0, editor->getWidth(), editor->getHeight());
        // Putting the frame on the desktop gives it a peer, the native window that capture and
        // click address.
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }

    ~Frame() override
    {
        // The listener is removed before the editor is deleted, so the frame is not called back by
        // an editor that is being destroyed.
        editor->removeComponentListener(this);
        editor.reset();
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    juce::AudioProcessorEditor& getEditor() { return *editor; }

    unsigned long getNativeWindow() const
    {
        auto* peer = getPeer();
        // Without a peer the handle is 0, the same value clickOnScreen passes.
        return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
    }

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        // Only size changes matter; when the plug-in clamps a requested size, the clamped size
        // arrives here and the frame takes it.
        if (wasResized)
            setSize(editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::unique_ptr<EditorWindow> EditorWindow::open(HostedPlugin& plugin, juce::String& error)
{
    // Checked before the plug-in is asked for an editor, so none is created that could not be
    // shown.
    if (!screen::isAvailable())
    {
        error = "no X display to open the editor on (run under xvfb-run)";
        return {};
    }
    screen::tolerateErrors();

    auto& instance = plugin.getInstance();
    if (!instance.hasEditor())
    {
        error = "the plug-in has no editor";
        return {};
    }

    // The editor is owned from here on; deleting it is how the window is closed.
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "the plug-in did not create its editor";
        return {};
    }

    return std::unique_ptr<EditorWindow>(new EditorWindow(std::make_unique<Frame>(std::move(editor))));
}

EditorWindow::EditorWindow(std::unique_ptr<Frame> frameToUse)
    : frame(std::move(frameToUse))
{
    // Draining the queue lets the window appear and the editor's first layout run before open
    // returns.
    dispatchPendingMessages();
}

EditorWindow::~EditorWindow()
{
    // The frame, and with it the editor, goes first; the drain then runs any messages the deletion
    // posted.
    frame.reset();
    dispatchPendingMessages();
}

int EditorWindow::getWidth() const
{
    return frame->getEditor().getWidth();
}

int EditorWindow::getHeight() const
{
    return frame->getEditor().getHeight();
}

void EditorWindow::resize(int width, int height)
{
    frame->getEditor().setSize(width, height);
    // Draining before returning lets getWidth and getHeight report the size the plug-in settled on
    // rather than the one asked for.
    dispatchPendingMessages();
}

namespace
{
juce::Image toImage(const screen::Pixels& pixels)
{
    // Each ARGB value is copied pixel by pixel in row-major order at index y * width + x, so pixel
    // (3, 2) of a 100-wide capture is argb[203]; the RGB image drops alpha.
    juce::Image image(juce::Image::RGB, pixels.width, pixels.height, false);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            data.setPixelColour(x, y,
                                juce::Colour(pixels.argb[static_cast<std::size_t>(y * pixels.width + x)]));
    return image;
}
} // namespace

juce::Image EditorWindow::capture() const
{
    return captureWindow(*frame);
}

juce::Image captureWindow(const juce::Component& window)
{
    auto* peer = window.getPeer();
    screen::Pixels pixels;
    // No peer means the window is not on the desktop; then, as for a failed capture, a null image
    // is returned.
    if (peer == nullptr || !screen::capture(reinterpret_cast<unsigned long>(peer->getNativeHandle()), pixels))
        return {};
    return toImage(pixels);
}

juce::Image captureScreen()
{
    screen::Pixels pixels;
    if (!screen::captureScreen(pixels))
        return {};
    return toImage(pixels);
}

bool clickOnScreen(juce::Point<int> position)
{
    // Window handle 0 makes the position a point of the screen rather than of a window.
    return screen::click(0, position.x, position.y);
}

bool EditorWindow::click(juce::Point<int> position) const
{
    return screen::click(frame->getNativeWindow(), position.x, position.y);
}

bool writePng(const juce::Image& image, const juce::File& file, juce::String& error)
{
    // A null image, which capture returns for a window that is not on screen, is refused rather
    // than written as an empty file.
    if (!image.isValid())
    {
        error = "nothing to write to " + file.getFullPathName();
        return false;
    }

    // The directory is created first, and an existing file is rewound and truncated, because a
    // FileOutputStream on an existing file appends.
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !out.setPosition(0) || !out.truncate().wasOk())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, out))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

namespace
{
void runMessageLoopFor(double seconds)
{
    // Sleeping 2 ms between drains keeps the loop from spinning while the editor's messages and
    // timers run.
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        dispatchPendingMessages();
        juce::Thread::sleep(2);
    }
}
} // namespace

bool takeScreenshots(HostedPlugin& plugin, const juce::AudioBuffer<float>& signal, double sampleRate,
                     int blockSize, const std::vector<Screenshot>& screenshots, double seconds,
                     juce::StringArray& written, juce::String& error)
{
    auto window = EditorWindow::open(plugin, error);
    if (window == nullptr)
        return false;

    juce::AudioBuffer<float> toPlay(signal);
    // An empty signal is replaced by one block of silence with at least one channel, so the
    // plug-in still processes while the editor is open.
    if (toPlay.getNumSamples() == 0)
    {
        toPlay.setSize(juce::jmax(1, plugin.getInstance().getTotalNumInputChannels()), blockSize);
        toPlay.clear();
    }

    LivePlayback playback(plugin, toPlay, sampleRate, blockSize);
    playback.start();

    bool first = true;
    for (const auto& shot : screenshots)
    {
        if (shot.size)
            window->resize(shot.size->x, shot.size->y);
        // The first shot waits `seconds` with audio running; each later one waits one second after
        // its resize, so three shots with seconds 3 take about 5 seconds.
        runMessageLoopFor(first ? seconds : 1.0);
        first = false;

        if (!writePng(window->capture(), shot.file, error))
            return false;
        // The list records the size the editor actually took, which may differ from the size asked
        // for.
        written.add(shot.file.getFullPathName() + " (" + juce::String(window->getWidth()) + " x " +
                    juce::String(window->getHeight()) + ")");
    }

    playback.stop();
    return true;
}
} // namespace grelvane::host
