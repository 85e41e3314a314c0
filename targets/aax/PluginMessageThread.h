#pragma once

#include <juce_events/juce_events.h>

namespace grelvane::aax
{
// The framework's message thread inside the plug-in. An AAX host on this
// platform runs no event loop that the plug-in's framework could share, so the
// plug-in runs its own, as the framework's plug-in clients do here: timers,
// asynchronous calls and the editor's window events are handled on it. Shared
// by every component object of the module (hold a
// juce::SharedResourcePointer); it stops when the last one goes.
class PluginMessageThread final : private juce::Thread
{
public:
    PluginMessageThread();
    ~PluginMessageThread() override;

private:
    void run() override;

    juce::WaitableEvent started;
};
} // namespace grelvane::aax
