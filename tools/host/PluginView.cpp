/*
 * Shows a plug-in's editor view embedded in a top-level X window of the host and drives it through
 * the format's own interfaces. PluginView::open makes the view from a controller of the plug-in's
 * own, checks that it embeds in an X window, and builds a Window that serves as the view's frame
 * and owns the controller. The frame hands the view a HostRunLoop::Loop, which other views may
 * share, so the plug-in's descriptors and timers run on the framework's event loop and each call
 * into it is timed. Sizes go both ways: PluginView forces or gives sizes to the view, and the
 * Window answers the view's own requests as answerSizeRequests sets, recording each one.
 */
#include "tools/host/PluginView.h"

#include "tools/host/EditorWindow.h"
#include "tools/host/ScreenAccess.h"

// The SDK's interface headers, as the framework's hosting includes them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace grelvane::host
{
using namespace Steinberg;

// The SDK's interfaces have no virtual destructors: they are released, never deleted.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor")

// The host's run loop, which a view on Linux needs for its X connection: its
// file descriptors are watched by the framework's event loop of this thread,
// its timers are framework timers. One may serve several views, and one
// handler several descriptors or one descriptor several handlers. Shared by
// the windows that hand it out; the reference count the format asks for is
// only counted.
class HostRunLoop::Loop final : public Linux::IRunLoop
{
public:
    ~Loop()
    {
        // Each watched descriptor has a framework callback that captures this; unregistering them
        // all keeps the event loop from dispatching into a destroyed Loop.
        for (const auto& watched : handlers)
            juce::LinuxEventLoop::unregisterFdCallback(watched.first);
    }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        // handlers[fd] makes the descriptor's entry on first use, and only then is the framework
        // told to watch it, so each descriptor has one callback however many handlers share it.
        // One handler registered twice on a descriptor is called twice per readiness.
        auto& watching = handlers[fd];
        if (watching.empty())
            juce::LinuxEventLoop::registerFdCallback(fd, [this](int ready) { dispatch(ready); });
        watching.push_back(handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        // Removes the handler from every descriptor, with all its copies there; a descriptor left
        // with no handler is unwatched and erased. A handler never registered still gets
        // kResultTrue.
        for (auto h = handlers.begin(); h != handlers.end();)
        {
            auto& watching = h->second;
            watching.erase(std::remove(watching.begin(), watching.end(), handler), watching.end());
            if (watching.empty())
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
        // A zero interval is refused; each registration gets a framework timer of its own, so one
        // handler registered twice runs twice per period.
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers.push_back(std::make_unique<HandlerTimer>(*this, *handler));
        timers.back()->startTimer(static_cast<int>(milliseconds));
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        // Drops every timer of the handler; destroying a juce::Timer stops it, so no later onTimer
        // reaches the handler.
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
            // Only the run loop and base interfaces are given out; the count rises as the format
            // asks, yet the Loop stays owned by its HostRunLoop.
            addRef();
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    // Summed by Timed around each call into the plug-in, read and zeroed through HostRunLoop. For
    // calls of 3 ms and then 5 ms, longestCallMs is 5 and busyMs is 8.
    double longestCallMs = 0.0, busyMs = 0.0;

private:
    // Times a call into the plug-in: how long it holds this thread.
    class Timed
    {
    public:
        explicit Timed(Loop& l)
            : loop(l)
        {
        }
        ~Timed()
        {
            const auto took = juce::Time::getMillisecondCounterHiRes() - start;
            loop.longestCallMs = std::max(loop.longestCallMs, took);
            loop.busyMs += took;
        }
        Timed(const Timed&) = delete;
        Timed& operator=(const Timed&) = delete;

    private:
        Loop& loop;
        // Taken when the Timed is built, so the span runs from its construction to the end of its
        // scope.
        const double start = juce::Time::getMillisecondCounterHiRes();
    };

    struct HandlerTimer final : juce::Timer
    {
        HandlerTimer(Loop& o, Linux::ITimerHandler& h)
            : owner(o)
            , handler(h)
        {
        }
        void timerCallback() override
        {
            // The timer is owned by the Loop's timers vector, so owner outlives it.
            const Timed timed(owner);
            handler.onTimer();
        }
        Loop& owner;
        Linux::ITimerHandler& handler;
    };

    // A handler may register or unregister handlers from inside its call:
    // each one still registered for the descriptor when its turn comes is called.
    void dispatch(int ready)
    {
        const auto h = handlers.find(ready);
        if (h == handlers.end())
            return;
        // One Timed spans every handler called for this readiness, so together they count as a
        // single call.
        const Timed timed(*this);
        // The list is copied so that handlers registered or removed from inside a call cannot
        // invalidate this iteration.
        const auto watching = h->second;
        for (auto* handler : watching)
            if (const auto now = handlers.find(ready);
                now != handlers.end() &&
                std::find(now->second.begin(), now->second.end(), handler) != now->second.end())
                handler->onFDIsSet(ready);
    }

    // Keyed by file descriptor; each list in the order its handlers registered.
    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
    std::vector<std::unique_ptr<HandlerTimer>> timers;
    uint32 references = 1;
};

HostRunLoop::HostRunLoop()
    : loop(std::make_unique<Loop>())
{
}

HostRunLoop::~HostRunLoop() = default;

double HostRunLoop::getLongestCallMs() const
{
    return loop->longestCallMs;
}

double HostRunLoop::getBusyMs() const
{
    return loop->busyMs;
}

// Zeroes both figures, so the next readings cover only calls made after it.
void HostRunLoop::resetCallTimes()
{
    loop->longestCallMs = 0.0;
    loop->busyMs = 0.0;
}

// Shared, so one loop can be handed to several views and outlive any one of them.
std::shared_ptr<HostRunLoop> makeHostRunLoop()
{
    return std::make_shared<HostRunLoop>();
}

// Our top-level window with the view attached to it, and the view's frame:
// the view asks it for new sizes and for the run loop.
class PluginView::Window final : public juce::Component, public IPlugFrame, private juce::Timer
{
public:
    Window(std::unique_ptr<OwnController> controllerToUse, IPlugView& viewToShow,
           std::shared_ptr<HostRunLoop> runLoopToHandOut)
        : runLoop(std::move(runLoopToHandOut))
        , controller(std::move(controllerToUse))
        , view(viewToShow)
    {
        setOpaque(true);
        // The frame is set before the view is asked its size or attached, so a resize request made
        // during either already reaches a frame.
        view.setFrame(this);

        ViewRect size{};
        view.getSize(&size);
        // A view reporting 0 x 0 still gets a 1 x 1 window.
        setBounds(0, 0, std::max(1, size.getWidth()), std::max(1, size.getHeight()));
        // The window must be on the desktop first: only then has it a peer whose native handle is
        // the X window the view embeds in.
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
        // Anything but kResultTrue counts as not attached, and open gives up on such a window.
        attached = view.attached(getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    ~Window() override
    {
        // Stopping the timer first keeps a queued size from reaching the view while it is torn
        // down; removed is called only on a view that attached.
        stopTimer();
        if (attached)
            view.removed();
        // The frame is cleared before the release so the view cannot call back into this window;
        // the view, made by the controller, goes before it.
        view.setFrame(nullptr);
        view.release();
        controller.reset();
    }

    bool isAttached() const noexcept { return attached; }

    void forceSize(int width, int height)
    {
        // The size comes from outside, and the view's size constraint is never asked.
        setSize(width, height);
        ViewRect size{0, 0, width, height};
        view.onSize(&size);
    }

    void giveViewSize(int width, int height)
    {
        ViewRect size{0, 0, width, height};
        view.onSize(&size);
    }
    void giveViewSize(juce::Rectangle<int> size) { giveViewSize(size.getWidth(), size.getHeight()); }
    void giveOwnSize() { giveViewSize(getWidth(), getHeight()); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    // The view asks for a size of its own: the window takes it and confirms
    // it, or keeps its own and gives the view that again, at once or later,
    // with or without a size of its own before.
    tresult PLUGIN_API resizeView(IPlugView* asking, ViewRect* size) override
    {
        if (asking != &view || size == nullptr)
            return kInvalidArgument;
        const juce::Rectangle<int> asked{size->getWidth(), size->getHeight()};
        // Every request is recorded, including those refused for depth or answered no.
        requests.push_back(asked);
        // depth counts requests under way, each made from inside the answer to the one before; the
        // setter restores it on return. A view that asks again from every onSize reaches depth 9,
        // which deepest records and which is answered no without an onSize, so the nesting stops
        // there.
        const juce::ScopedValueSetter<int> nested(depth, depth + 1);
        deepest = std::max(deepest, depth);
        if (depth > deepestAnswered)
            return kResultFalse;

        switch (answer)
        {
            case SizeRequests::ignored:
                return kResultFalse;
            case SizeRequests::refused:
                giveOwnSize();
                return kResultFalse;
            case SizeRequests::answeredInside:
                // Example: window 800 x 600, the view asks 1000 x 700 and answerFor rounds it to
                // 1000 x 704; the view gets 1000 x 704, then 800 x 600, and the answer is yes.
                giveViewSize(answerFor(asked));
                giveOwnSize();
                return kResultTrue;
            case SizeRequests::answeredLater:
                // Queues the answered size, then a marker for the window's own size, which is read
                // when its turn comes rather than now.
                toGive.push_back(answerFor(asked));
                toGive.push_back(std::nullopt);
                if (!isTimerRunning())
                    startTimer(runLoopTurnMs);
                return kResultTrue;
            case SizeRequests::followed:
                break;
        }
        // The window takes the asked size and passes the same rectangle on to onSize.
        setSize(size->getWidth(), size->getHeight());
        view.onSize(size);
        return kResultTrue;
    }

    // Set through PluginView::answerSizeRequests; the default answerFor returns the asked size
    // unchanged.
    SizeRequests answer = SizeRequests::followed;
    std::function<juce::Rectangle<int>(juce::Rectangle<int>)> answerFor = [](juce::Rectangle<int> asked)
    { return asked; };
    // Read by PluginView through getSizeRequests and getDeepestRequest.
    std::vector<juce::Rectangle<int>> requests;
    int deepest = 0;

    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override
    {
        // The run loop comes from the shared HostRunLoop, so the view gets the Loop itself and its
        // count, not this frame's, rises.
        if (FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
            return runLoop->getLoop().queryInterface(queried, object);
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

    unsigned long getNativeWindow() const
    {
        auto* peer = getPeer();
        // 0 while the window has no peer.
        return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
    }

private:
    // One size given at each turn of the run loop; none is the window's own.
    void timerCallback() override
    {
        // The timer stops on the turn after the last queued size, not with it.
        if (toGive.empty())
        {
            stopTimer();
            return;
        }
        const auto next = toGive.front();
        toGive.pop_front();
        if (next.has_value())
            giveViewSize(*next);
        else
            giveOwnSize();
    }

    static constexpr int deepestAnswered = 8;
    static constexpr int runLoopTurnMs = 16;

    std::shared_ptr<HostRunLoop> runLoop;
    std::unique_ptr<OwnController> controller;
    IPlugView& view;
    bool attached = false;
    uint32 references = 1;
    int depth = 0;
    std::deque<std::optional<juce::Rectangle<int>>> toGive;
};
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

std::unique_ptr<PluginView> PluginView::open(const HostedPlugin& plugin, juce::String& error,
                                             std::shared_ptr<HostRunLoop> runLoop)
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
        // No Window has taken the view yet, so it is released here by hand.
        view->release();
        error = "the plug-in's view does not embed in an X window";
        return {};
    }

    // The default argument already makes a loop; this covers a caller passing null.
    if (runLoop == nullptr)
        runLoop = makeHostRunLoop();
    auto window = std::make_unique<Window>(std::move(controller), *view, std::move(runLoop));
    // The Window already owns controller and view, so returning here releases both through its
    // destructor.
    if (!window->isAttached())
    {
        error = "the plug-in's view did not attach to the window";
        return {};
    }
    // Lets messages queued while the window showed and the view attached run before the view is
    // handed back.
    dispatchPendingMessages();
    return std::unique_ptr<PluginView>(new PluginView(std::move(window)));
}

PluginView::PluginView(std::unique_ptr<Window> windowToUse)
    : window(std::move(windowToUse))
{
}

PluginView::~PluginView()
{
    // The window, and with it view and controller, goes first; then messages posted while they
    // closed are run on this thread.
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

void PluginView::giveViewSize(int width, int height)
{
    // Unlike forceSize, no pending messages are run here.
    window->giveViewSize(width, height);
}

void PluginView::answerSizeRequests(SizeRequests answer,
                                    std::function<juce::Rectangle<int>(juce::Rectangle<int>)> answerFor)
{
    window->answer = answer;
    // An empty answerFor keeps the one set before, or the default that returns the asked size.
    if (answerFor)
        window->answerFor = std::move(answerFor);
}

int PluginView::getDeepestRequest() const
{
    return window->deepest;
}

std::vector<juce::Rectangle<int>> PluginView::getSizeRequests() const
{
    return window->requests;
}

juce::Rectangle<int> PluginView::getViewWindowSize() const
{
    int width = 0, height = 0;
    // An empty rectangle when the screen reports no child window.
    if (!screen::childSize(window->getNativeWindow(), width, height))
        return {};
    return {width, height};
}

juce::Image PluginView::capture() const
{
    return captureWindow(*window);
}

bool PluginView::click(juce::Point<int> position) const
{
    return screen::click(window->getNativeWindow(), position.x, position.y);
}
} // namespace grelvane::host
