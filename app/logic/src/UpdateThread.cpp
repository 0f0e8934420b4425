#include "VQ/MQ4DUO/UpdateThread.h"

#include <boost/chrono.hpp>
#include <boost/thread/thread.hpp>

#include <new>
#include <utility>

namespace VQ::MQ4DUO {

namespace {

std::unique_ptr<boost::thread> launchBoostThread(std::function<void()> body)
{
    return std::make_unique<boost::thread>(std::move(body));
}

} // namespace

UpdateThread::UpdateThread(tLauncher launcher)
    : m_launcher(launcher ? std::move(launcher) : tLauncher(launchBoostThread))
{
}

UpdateThread::~UpdateThread()
{
    interruptAndJoin();
}

bool UpdateThread::start(std::function<void()> body)
{
    // Replacing the handle of a running thread would lose it for good.
    if (m_thread)
        return false;
    try {
        m_thread = m_launcher(std::move(body));
    } catch (const boost::thread_resource_error&) {
        m_thread.reset();
    } catch (const std::bad_alloc&) {
        m_thread.reset();
    }
    return m_thread != nullptr;
}

bool UpdateThread::waitForEnd(std::chrono::nanoseconds limit)
{
    if (!m_thread)
        return true;
    // A wait for the thread, not a timed step of the update: it is bounded on
    // the monotonic clock and ends the moment the thread does.
    const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::nanoseconds(limit.count());
    if (!m_thread->try_join_until(deadline))
        return false;
    m_thread.reset();
    return true;
}

void UpdateThread::requestInterruption()
{
    if (m_thread)
        m_thread->interrupt();
}

void UpdateThread::interruptAndJoin()
{
    if (!m_thread)
        return;
    m_thread->interrupt();
    m_thread->join();
    m_thread.reset();
}

} // namespace VQ::MQ4DUO
