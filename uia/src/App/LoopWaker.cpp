/*
 * Stores the event loop's wake callback. wakeLoop calls it under the same mutex that setLoopWaker
 * swaps it under, and does nothing while it is unset.
 */
#include "VQ/UIA/App/LoopWaker.h"

#include <memory>
#include <mutex>

namespace VQ::UIA {

namespace {

std::mutex g_mutex;
std::function<void()> g_waker;

} // namespace

void setLoopWaker(std::function<void()> waker)
{
    std::lock_guard lock(g_mutex);
    g_waker = std::move(waker);
}

void wakeLoop()
{
    std::lock_guard lock(g_mutex);
    if (g_waker)
        g_waker();
}

} // namespace VQ::UIA
