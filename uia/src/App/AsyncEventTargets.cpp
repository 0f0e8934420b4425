/*
 * Maps numeric ids to event targets so events can be posted now and delivered later by id.
 * postAsyncEvent only queues a message; deliverAsyncEvent looks the id up at delivery time, so a
 * target unregistered in between receives nothing and the call returns false. All access goes
 * through one recursive mutex.
 */
#include "VQ/UIA/App/AsyncEventTargets.h"

#include "VQ/UIA/App/MessageQueue.h"

#include <map>
#include <mutex>

namespace VQ::UIA {

namespace {

struct tRegistry {
    std::recursive_mutex mutex;
    std::map<std::uint32_t, EventTarget*> targets;
};

tRegistry& registry()
{
    // Created on first use, so registration works from any point of start-up.
    static tRegistry instance;
    return instance;
}

} // namespace

void registerAsyncTarget(std::uint32_t id, EventTarget* target)
{
    // A recursive lock lets a target's handler, run under this lock by deliverAsyncEvent, register
    // or unregister targets on the same thread.
    std::lock_guard lock(registry().mutex);
    // Registering a null target erases the id, as unregisterAsyncTarget does.
    if (target)
        registry().targets[id] = target;
    else
        registry().targets.erase(id);
}

void unregisterAsyncTarget(std::uint32_t id)
{
    std::lock_guard lock(registry().mutex);
    registry().targets.erase(id);
}

void clearAsyncTargets()
{
    std::lock_guard lock(registry().mutex);
    registry().targets.clear();
}

void postAsyncEvent(std::uint32_t id, int code)
{
    messageQueue().post(tMessage{eMessageKind::AsyncEvent, id, code});
}

bool deliverAsyncEvent(std::uint32_t id, int code)
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().targets.find(id);
    return it != registry().targets.end() && it->second->sendEvent(code, nullptr);
}

} // namespace VQ::UIA
