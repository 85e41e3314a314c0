#include "tools/host/PluginView.h"

#include "tools/host/EditorWindow.h"
#include "tools/host/ScreenAccess.h"

// The SDK's interface headers, as the framework's hosting includes them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <map>
#include <vector>

namespace grelvane::host
{
using namespace Steinberg;

namespace
{
// The SDK's interfaces have no virtual destructors: they are released, never deleted.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor")

// The host's run loop, which a view on Linux needs for its X connection: its
// file descriptors are watched by the framework's event loop of this thread,
// its timers are framework timers. Lives as long as the window that hands it
// out; the reference count is only counted.
class RunLoop final : public Linux::IRunLoop
{
public:
    ~RunLoop()
    {
        for (const auto& watched : handlers)
            juce::LinuxEventLoop::unregisterFdCallback(watched.first);
    }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        if (handlers.count(fd) != 0)
            juce::LinuxEventLoop::unregisterFdCallback(fd);
        handlers[fd] = handler;
        juce::LinuxEventLoop::registerFdCallback(fd,
                                                 [this](int ready)
                                                 {
                                                     if (const auto h = handlers.find(ready);
                                                         h != handlers.end())
                                                         h->second->onFDIsSet(ready);
                                                 });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        for (auto h = handlers.begin(); h != handlers.end();)
        {
            if (h->second == handler)
            {
                juce::LinuxEventLoop::unregisterFdCallback(h->first);
                h = handlers.erase(h);
            }
            else
                ++h;
        }
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        timers.push_back(std::make_unique<HandlerTimer>(*handler));
        timers.back()->startTimer(static_cast<int>(milliseconds));
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [handler](const auto& t) { return &t->handler == handler; }),
                     timers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override
    {
        if (FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid) ||
            FUnknownPrivate::iidEqual(queried, FUnknown::iid))
        {
            addRef();
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

private:
    struct HandlerTimer final : juce::Timer
    {
        explicit HandlerTimer(Linux::ITimerHandler& h)
            : handler(h)
        {
        }
        void timerCallback() override { handler.onTimer(); }
        Linux::ITimerHandler& handler;
    };

    std::map<int, Linux::IEventHandler*> handlers;
    std::vector<std::unique_ptr<HandlerTimer>> timers;
    uint32 references = 1;
};
} // namespace

// Our top-level window with the view attached to it, and the view's frame:
// the view asks it for new sizes and for the run loop.
class PluginView::Window final : public juce::Component, public IPlugFrame
{
public:
    Window(std::unique_ptr<OwnController> controllerToUse, IPlugView& viewToShow)
        : controller(std::move(controllerToUse))
        , view(viewToShow)
    {
        setOpaque(true);
        view.setFrame(this);

        ViewRect size{};
        view.getSize(&size);
        setBounds(0, 0, std::max(1, size.getWidth()), std::max(1, size.getHeight()));
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
        attached = view.attached(getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    ~Window() override
    {
        if (attached)
            view.removed();
        view.setFrame(nullptr);
        view.release();
        controller.reset();
    }

    bool isAttached() const noexcept { return attached; }

    void forceSize(int width, int height)
    {
        setSize(width, height);
        ViewRect size{0, 0, width, height};
        view.onSize(&size);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    // The view asks for a size of its own: the window takes it and confirms it.
    tresult PLUGIN_API resizeView(IPlugView* asking, ViewRect* size) override
    {
        if (asking != &view || size == nullptr)
            return kInvalidArgument;
        setSize(size->getWidth(), size->getHeight());
        view.onSize(size);
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override
    {
        if (FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
            return runLoop.queryInterface(queried, object);
        if (FUnknownPrivate::iidEqual(queried, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual(queried, FUnknown::iid))
        {
            addRef();
            *object = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

private:
    RunLoop runLoop;
    std::unique_ptr<OwnController> controller;
    IPlugView& view;
    bool attached = false;
    uint32 references = 1;
};
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

std::unique_ptr<PluginView> PluginView::open(const HostedPlugin& plugin, juce::String& error)
{
    if (!screen::isAvailable())
    {
        error = "no X display to open the view on (run under xvfb-run)";
        return {};
    }
    screen::tolerateErrors();

    auto controller = plugin.makeOwnController();
    if (controller == nullptr)
    {
        error = "the plug-in made no controller";
        return {};
    }

    IPlugView* view = controller->get().createView(Vst::ViewType::kEditor);
    if (view == nullptr)
    {
        error = "the plug-in has no view";
        return {};
    }
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        view->release();
        error = "the plug-in's view does not embed in an X window";
        return {};
    }

    auto window = std::make_unique<Window>(std::move(controller), *view);
    if (!window->isAttached())
    {
        error = "the plug-in's view did not attach to the window";
        return {};
    }
    dispatchPendingMessages();
    return std::unique_ptr<PluginView>(new PluginView(std::move(window)));
}

PluginView::PluginView(std::unique_ptr<Window> windowToUse)
    : window(std::move(windowToUse))
{
}

PluginView::~PluginView()
{
    window.reset();
    dispatchPendingMessages();
}

int PluginView::getWidth() const
{
    return window->getWidth();
}

int PluginView::getHeight() const
{
    return window->getHeight();
}

void PluginView::forceSize(int width, int height)
{
    window->forceSize(width, height);
    dispatchPendingMessages();
}

juce::Image PluginView::capture() const
{
    return captureWindow(*window);
}
} // namespace grelvane::host
