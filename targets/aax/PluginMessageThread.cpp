#include "targets/aax/PluginMessageThread.h"

namespace juce
{
// The framework's own dispatch of one message on this platform (its message
// loop is built on it); false when nothing was pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace grelvane::aax
{
PluginMessageThread::PluginMessageThread()
    : juce::Thread("Grelvane AAX message thread")
{
    startThread(juce::Thread::Priority::high);
    // The thread is the message thread before anything is posted to it.
    started.wait(10000);
}

PluginMessageThread::~PluginMessageThread()
{
    signalThreadShouldExit();
    stopThread(-1);
}

void PluginMessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    started.signal();

    while (!threadShouldExit())
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}
} // namespace grelvane::aax
