#pragma once

#include <functional>

namespace grelvane::test
{
// Runs the message loop of the calling thread, which must be the message
// thread, until done() holds or timeoutMs have passed; returns done(). Timers
// and asynchronous updates fire only while it runs.
bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs the message loop for the given time.
void runMessageLoopFor(int milliseconds);
} // namespace grelvane::test
