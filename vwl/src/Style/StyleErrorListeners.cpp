/*
 * Keeps a process-wide, mutex-guarded list of style error callbacks. add hands out an id from a
 * counter starting at 1, which remove takes back, and notify calls each non-empty callback with
 * the message.
 */
#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <mutex>
#include <utility>
#include <vector>

namespace VQ::VWL {
namespace {

struct tRegistry {
    std::mutex mutex;
    std::vector<std::pair<StyleErrorListeners::tId, StyleErrorListener>> listeners;
    StyleErrorListeners::tId nextId = 1;
};

tRegistry& registry()
{
    static tRegistry instance;
    return instance;
}

} // namespace

StyleErrorListeners::tId StyleErrorListeners::add(StyleErrorListener listener)
{
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const tId id = r.nextId++;
    r.listeners.emplace_back(id, std::move(listener));
    return id;
}

void StyleErrorListeners::remove(tId id)
{
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    // An unknown or already removed id erases nothing.
    std::erase_if(r.listeners, [id](const auto& entry) { return entry.first == id; });
}

void StyleErrorListeners::notify(const std::string& text)
{
    // Called outside the lock, so that a listener may register or remove one.
    std::vector<std::pair<tId, StyleErrorListener>> listeners;
    {
        tRegistry& r = registry();
        std::lock_guard lock(r.mutex);
        // Copies the list, so a listener removed during notify can still get this message, and one
        // added during notify does not.
        listeners = r.listeners;
    }
    for (const auto& [id, listener] : listeners) {
        if (listener)
            listener(text);
    }
}

} // namespace VQ::VWL
