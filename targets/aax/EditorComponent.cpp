#include "targets/aax/EditorComponent.h"

#include "aax/host/AAX_VViewContainer.h"
#include "targets/ViewSize.h"
#include "targets/aax/ProcessorComponent.h"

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

// What the editor's limits make of a size, as a host's size check answers:
// each side within its range and, with a fixed ratio, the side that breaks it
// fitted to the other.
view::Size constrainedSize(const juce::ComponentBoundsConstrainer& limits, view::Size size)
{
    const auto minW = static_cast<double>(limits.getMinimumWidth());
    const auto maxW = static_cast<double>(limits.getMaximumWidth());
    const auto minH = static_cast<double>(limits.getMinimumHeight());
    const auto maxH = static_cast<double>(limits.getMaximumHeight());
    double w = juce::jlimit(minW, maxW, static_cast<double>(size.width));
    double h = juce::jlimit(minH, maxH, static_cast<double>(size.height));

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

// What the editor keeps of a window size the host gives it, and whether to ask
// the host for that size in its place, by the rule of both formats.
view::Choice chooseSize(juce::AudioProcessorEditor& editor, view::Size given)
{
    const auto* limits = editor.isResizable() ? editor.getConstrainer() : nullptr;
    if (limits == nullptr)
        return {given, false};
    return view::choose(given, [limits](view::Size size) { return constrainedSize(*limits, size); });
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
    // the window itself): the editor takes the size its limits allow there,
    // and the window keeps the editor's size whatever the host gives it. In
    // place of a size past the limits the host is asked for the editor's, by
    // the rule both formats keep (at most once for each size it gives, never
    // for its answer); a size it chose within them is not asked back.
    void resized() override
    {
        if (editor == nullptr || getLocalBounds() == editor->getBounds())
            return;

        const view::Size given{getWidth(), getHeight()};
        const auto choice = chooseSize(*editor, given);
        if (choice.taken != view::Size{editor->getWidth(), editor->getHeight()})
        {
            const juce::ScopedValueSetter<bool> fromHost(takingHostSize, true);
            editor->setSize(choice.taken.width, choice.taken.height);
        }
        if (getLocalBounds() != editor->getBounds())
            takeEditorSize();
        lastValidSize = getBounds();

        sizeRequests.sizeGiven(given, choice);
        sizeRequests.send([this](view::Size size) { askHostFor(size.width, size.height); });
    }

    // The editor changed its own size (the user dragged its corner): the host
    // is asked for it, and the editor goes back when the host refuses.
    void childBoundsChanged(juce::Component*) override
    {
        if (editor == nullptr || takingHostSize)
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
        return askHostFor(editor->getWidth(), editor->getHeight());
    }

    bool askHostFor(int width, int height)
    {
        AAX_VViewContainer* container = owner.ViewContainer();
        if (container == nullptr)
            return true;
        AAX_ViewSize size = toHostSize(width, height);
        return container->SetViewSize(&size) == AAX_SUCCESS;
    }

    EditorComponent& owner;
    ProcessorComponent& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Rectangle<int> lastValidSize;
    view::Requests sizeRequests;
    bool takingHostSize = false;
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
