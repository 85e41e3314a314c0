#include "targets/aax/EditorComponent.h"

#include "aax/host/AAX_VViewContainer.h"
#include "targets/aax/ProcessorComponent.h"

#include <algorithm>

namespace grelvane::aax
{
namespace
{
juce::Colour colourOf(int32_t selector)
{
    switch (selector)
    {
        case highlightRed:
            return juce::Colours::red;
        case highlightBlue:
            return juce::Colours::blue;
        case highlightGreen:
            return juce::Colours::green;
        case highlightYellow:
            return juce::Colours::yellow;
        default:
            return juce::Colours::black;
    }
}

AAX_ViewSize toHostSize(int width, int height)
{
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return {static_cast<float>(height) * scale, static_cast<float>(width) * scale};
}

// The size within the editor's limits nearest to one asked for, as a host's
// size check answers: each side within its range and, with a fixed ratio, the
// side that breaks it fitted to the other.
juce::Rectangle<int> constrainedSize(const juce::ComponentBoundsConstrainer& limits, int width, int height)
{
    const auto minW = static_cast<double>(limits.getMinimumWidth());
    const auto maxW = static_cast<double>(limits.getMaximumWidth());
    const auto minH = static_cast<double>(limits.getMinimumHeight());
    const auto maxH = static_cast<double>(limits.getMaximumHeight());
    double w = juce::jlimit(minW, maxW, static_cast<double>(width));
    double h = juce::jlimit(minH, maxH, static_cast<double>(height));

    if (const double ratio = limits.getFixedAspectRatio(); ratio > 0.0)
    {
        if (w / h > ratio)
        {
            w = h * ratio;
            if (w > maxW || w < minW)
            {
                w = juce::jlimit(minW, maxW, w);
                h = w / ratio;
            }
        }
        else
        {
            h = w / ratio;
            if (h > maxH || h < minH)
            {
                h = juce::jlimit(minH, maxH, h);
                w = h * ratio;
            }
        }
    }
    return {juce::roundToInt(w), juce::roundToInt(h)};
}

// The size the editor takes for a window size the host gives it. Past its
// limits (larger than its largest, or of another shape) the window, and the
// image it is painted through, would be as large as the host's: the editor
// keeps the largest size its limits allow within the given one. Given less
// than the smallest on a side, it takes what is given, though never more than
// the largest. A pixel off the shape is the rounding of its ratio.
juce::Rectangle<int> sizeWithinLimits(juce::AudioProcessorEditor& editor, int width, int height)
{
    const auto* limits = editor.isResizable() ? editor.getConstrainer() : nullptr;
    if (limits == nullptr)
        return {width, height};

    const auto allowed = constrainedSize(*limits, width, height);
    if (allowed.getWidth() <= width && allowed.getHeight() <= height)
    {
        if (width - allowed.getWidth() <= 1 && height - allowed.getHeight() <= 1)
            return {width, height};
        return allowed;
    }

    const auto largest = constrainedSize(*limits, 1 << 20, 1 << 20);
    return {std::min(width, largest.getWidth()), std::min(height, largest.getHeight())};
}
} // namespace

// Holds the editor, keeps the host's window the editor's size and tells the
// host about presses, drags and releases on controls of parameters.
class EditorComponent::Content final : public juce::Component
{
public:
    Content(EditorComponent& ownerIn, ProcessorComponent& processorIn)
        : owner(ownerIn)
        , processor(processorIn)
    {
        setOpaque(true);
        setBroughtToFrontOnMouseClick(true);
        setCachedComponentImage(new RepaintsWhenSettled(*this));

        // The processor has one editor at a time, and an editor one owner. A
        // host that opens another GUI object for the instance before it
        // releases the first (a window re-docked or reopened) shows the editor
        // in the new one: the content holding it closes it first and stays
        // empty. An editor held by anything else is left alone.
        juce::AudioProcessor& audioProcessor = processor.getProcessor();
        if (auto* active = audioProcessor.getActiveEditor())
            if (auto* holder = dynamic_cast<Content*>(active->getParentComponent()))
                holder->closeEditor();
        if (audioProcessor.getActiveEditor() == nullptr)
            editor.reset(audioProcessor.createEditorIfNeeded());
        if (editor != nullptr)
        {
            addAndMakeVisible(editor.get());
            lastValidSize = editor->getLocalBounds();
            setBounds(lastValidSize);
            editor->addMouseListener(this, true);
        }
    }

    ~Content() override
    {
        setCachedComponentImage(nullptr); // asks this part, which goes first
        closeEditor();
    }

    // Lets the processor know before the editor goes.
    void closeEditor()
    {
        if (editor == nullptr)
            return;
        juce::PopupMenu::dismissAllActiveMenus();
        editor->removeMouseListener(this);
        processor.getProcessor().editorBeingDeleted(editor.get());
        editor.reset();
    }

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    void mouseDown(const juce::MouseEvent& e) override
    {
        tellHost(e, &AAX_IViewContainer::HandleParameterMouseDown);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        tellHost(e, &AAX_IViewContainer::HandleParameterMouseDrag);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        tellHost(e, &AAX_IViewContainer::HandleParameterMouseUp);
    }

    void parentSizeChanged() override
    {
        resizeHostWindow();
        if (editor != nullptr)
            editor->repaint();
    }

    // The host gave the window a size of its own (on this platform by sizing
    // the window itself): the editor takes the size it allows there, which
    // childBoundsChanged asks of the host when it changes, so a host that
    // insists on a size past the limits is asked once. The window keeps the
    // editor's size whatever the host gives it.
    void resized() override
    {
        if (editor == nullptr || getLocalBounds() == editor->getBounds())
            return;

        const auto taken = sizeWithinLimits(*editor, getWidth(), getHeight());
        if (taken != editor->getLocalBounds())
            editor->setSize(taken.getWidth(), taken.getHeight());
        if (getLocalBounds() != editor->getBounds())
            takeEditorSize();
    }

    void childBoundsChanged(juce::Component*) override
    {
        if (editor == nullptr)
            return;
        if (resizeHostWindow())
        {
            takeEditorSize();
            lastValidSize = getBounds();
        }
        else
            editor->setBoundsConstrained(
                editor->getBounds().withSize(lastValidSize.getWidth(), lastValidSize.getHeight()));
    }

private:
    using MouseOperation = AAX_ResultCode (AAX_IViewContainer::*)(const char*, uint32_t);

    // Whether the window, its native window and the editor have one size.
    bool isSettled() const
    {
        if (editor != nullptr && getLocalBounds() != editor->getBounds())
            return false;
        const auto* peer = getPeer();
        return peer == nullptr || peer->getBounds().withZeroOrigin() == getLocalBounds();
    }

    void takeEditorSize()
    {
        setSize(editor->getWidth(), editor->getHeight());
        repaint(); // held back while the native window still had its old size
    }

    // Holds back the window's repaints until it is settled (the editor has
    // taken a size the host gave, the native window has followed a resize):
    // the framework repaints a window resized by the host at that size before
    // telling it, and one resized here before its native window follows,
    // scaling the area by the ratio of the two sizes. Either way, after the
    // window shrank from a size past the limits, it would paint through an
    // image of the host's size, however large. The window is on the desktop,
    // where the framework only asks this whether to repaint and never paints
    // through it.
    class RepaintsWhenSettled final : public juce::CachedComponentImage
    {
    public:
        explicit RepaintsWhenSettled(const Content& c)
            : content(c)
        {
        }
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return content.isSettled(); }
        bool invalidate(const juce::Rectangle<int>&) override { return content.isSettled(); }
        void releaseResources() override {}

    private:
        const Content& content;
    };

    void tellHost(const juce::MouseEvent& e, MouseOperation operation)
    {
        AAX_VViewContainer* view = owner.ViewContainer();
        if (view == nullptr || editor == nullptr)
            return;
        if (const char* identifier =
                processor.getIdentifierOfIndex(editor->getControlParameterIndex(*e.eventComponent)))
        {
            uint32_t modifiers = 0;
            view->GetModifiers(&modifiers);
            (view->*operation)(identifier, modifiers);
        }
    }

    // True when the host took the editor's size (or has no window to size).
    bool resizeHostWindow()
    {
        if (editor == nullptr)
            return false;
        AAX_VViewContainer* view = owner.ViewContainer();
        if (view == nullptr)
            return true;
        AAX_ViewSize size = toHostSize(editor->getWidth(), editor->getHeight());
        return view->SetViewSize(&size) == AAX_SUCCESS;
    }

    EditorComponent& owner;
    ProcessorComponent& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Rectangle<int> lastValidSize;
};

IACFUnknown* EditorComponent::create()
{
    AAX_IEffectGUI* made = new EditorComponent();
    return made;
}

EditorComponent::EditorComponent() = default;

EditorComponent::~EditorComponent()
{
    // The base cannot reach this part any more once it runs.
    DeleteViewContainer();
}

AAX_ResultCode EditorComponent::Uninitialize()
{
    DeleteViewContainer();
    return AAX_CEffectGUI::Uninitialize();
}

ProcessorComponent* EditorComponent::processorComponent() const
{
    return dynamic_cast<ProcessorComponent*>(EffectParameters());
}

void EditorComponent::CreateViewContents()
{
    const juce::MessageManagerLock lock;
    if (content == nullptr)
        if (ProcessorComponent* processor = processorComponent())
            content = std::make_unique<Content>(*this, *processor);
}

void EditorComponent::CreateViewContainer()
{
    CreateViewContents();
    const juce::MessageManagerLock lock;
    void* nativeView = ViewContainerNativePointer();
    if (content != nullptr && nativeView != nullptr && ViewContainerType() == nativeWindowViewType)
    {
        content->setVisible(true);
        content->addToDesktop(0, nativeView);
    }
}

void EditorComponent::DeleteViewContainer()
{
    const juce::MessageManagerLock lock;
    if (content != nullptr)
    {
        content->removeFromDesktop();
        content.reset();
    }
}

AAX_ResultCode EditorComponent::QueryViewSize(AAX_ViewSize* size) const
{
    const juce::MessageManagerLock lock;
    if (getEditor() == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *size = toHostSize(content->getWidth(), content->getHeight());
    return AAX_SUCCESS;
}

AAX_ResultCode EditorComponent::ParameterUpdated(const char*)
{
    return AAX_SUCCESS;
}

AAX_ResultCode EditorComponent::SetParameterHighlight(const char* identifier, bool highlighted,
                                                      int32_t colour)
{
    const juce::MessageManagerLock lock;
    juce::AudioProcessorEditor* editor = getEditor();
    if (editor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (const ProcessorComponent* processor = processorComponent())
        if (const int index = processor->getParameterIndex(identifier); index >= 0)
        {
            juce::AudioProcessorEditor::ParameterControlHighlightInfo info;
            info.parameterIndex = index;
            info.isHighlighted = highlighted;
            info.suggestedColour = colourOf(colour);
            editor->setControlHighlight(info);
        }
    return AAX_SUCCESS;
}

juce::AudioProcessorEditor* EditorComponent::getEditor() const
{
    return content != nullptr ? content->getEditor() : nullptr;
}
} // namespace grelvane::aax
