/*
 * Names each InternalWindow after a random per-process UUID and offers two ways to run code later.
 * post queues a callable and posts a PostedWork message, and runPostedWork later drains the queue
 * in one batch. callAfter stores a callable under a new id and arms a timer with that id; onTimer
 * runs the callable once and disarms the timer. cancelCall removes both the timer and the stored
 * callable.
 */
#include "VQ/UIA/App/InternalWindow.h"

#include "VQ/UIA/App/MessageQueue.h"

#include <array>
#include <cstdio>
#include <random>

namespace VQ::UIA {

namespace {

// Builds a random version 4 UUID from random_device. The output is 36 lowercase hex-and-dash
// characters, plus the terminating NUL for the 37-byte buffer.
std::string makeUuid()
{
    std::random_device source;
    std::array<unsigned char, 16> bytes{};
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(source());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                  bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace

const std::string& processUuid()
{
    // Computed once, so every window in the process shares the same suffix.
    static const std::string uuid = makeUuid();
    return uuid;
}

InternalWindow::InternalWindow() : m_name("UIA_InternalWindow_" + processUuid()) {}

// Disarms every timer this window armed.
InternalWindow::~InternalWindow() { m_timers.stopAll(); }

void InternalWindow::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_queueLock);
        m_pending.push_back(std::move(work));
    }
    // The message carries no payload, since the work sits in m_pending. It is posted after the
    // lock is released.
    messageQueue().post(tMessage{eMessageKind::PostedWork, 0, 0});
}

void InternalWindow::runPostedWork()
{
    // The batch is taken out whole, so that a nested loop running inside a
    // callable starts a batch of its own instead of walking this one.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(m_queueLock);
        batch.swap(m_pending);
    }
    for (auto& work : batch)
        work();
}

void InternalWindow::callAfter(std::uint64_t& id, std::int64_t delayMicroseconds, std::function<void()> call)
{
    std::lock_guard lock(m_callLock);
    const std::uint64_t callId = m_nextCallId++;
    m_calls.emplace(callId, std::move(call));
    // Microseconds are truncated to milliseconds: 1999 becomes 1 ms, and anything under 1000
    // becomes 0. PlatformTimers clamps negatives to zero, so such a call is due at the next
    // takeDue.
    m_timers.start(callId, std::chrono::milliseconds(delayMicroseconds / 1000));
    id = callId;
}

void InternalWindow::cancelCall(std::uint64_t id)
{
    m_timers.stop(id);
    std::lock_guard lock(m_callLock);
    m_calls.erase(id);
}

void InternalWindow::onTimer(std::uint64_t id)
{
    std::function<void()> call;
    {
        std::lock_guard lock(m_callLock);
        auto it = m_calls.find(id);
        if (it != m_calls.end()) {
            // The callable is moved out and erased under the lock, then run after the lock is
            // released. The call can therefore use callAfter or cancelCall without trying to
            // relock the same mutex.
            call = std::move(it->second);
            m_calls.erase(it);
        }
    }
    // PlatformTimers entries repeat, so the timer is stopped here to make each call run once.
    m_timers.stop(id);
    if (call)
        call();
}

} // namespace VQ::UIA
