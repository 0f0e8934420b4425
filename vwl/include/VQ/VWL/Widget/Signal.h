/*
 * Keeps the slots in a state object held by shared_ptr. Each Disconnector holds only a weak_ptr to
 * that state, so it cannot keep the state alive, and once the state is gone it does nothing. Ids
 * come from a counter that starts at 1, so a default Disconnector with id 0 matches no slot.
 */
#pragma once
// A thread-safe list of slots. Emitting calls the slots connected when the
// emission started, skipping any disconnected meanwhile, so a slot may
// disconnect itself or others.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace VQ::VWL {

template <class... Args>
class Signal {
    struct tSlot {
        std::uint64_t id;
        // The callable sits behind a shared_ptr so the emission snapshot shares it instead of
        // copying it, and a slot erased during its own call stays alive until the call returns.
        std::shared_ptr<std::function<void(Args...)>> function;
    };
    struct tState {
        std::mutex mutex;
        std::vector<tSlot> slots;
        std::uint64_t next = 1;
    };

public:
    // Disconnecting removes the slot; it is safe after the signal is gone.
    class Disconnector {
    public:
        Disconnector() = default;
        Disconnector(std::weak_ptr<tState> state, std::uint64_t id) : m_state(std::move(state)), m_id(id) {}
        void disconnect()
        {
            if (auto state = m_state.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase_if(state->slots, [this](const tSlot& slot) { return slot.id == m_id; });
            }
            // Dropping the link makes connected() false afterwards and makes a second disconnect
            // do nothing.
            m_state.reset();
        }
        bool connected() const
        {
            auto state = m_state.lock();
            if (!state)
                return false;
            std::lock_guard lock(state->mutex);
            for (const auto& slot : state->slots)
                if (slot.id == m_id)
                    return true;
            return false;
        }

    private:
        std::weak_ptr<tState> m_state;
        std::uint64_t m_id = 0;
    };

    Disconnector connect(std::function<void(Args...)> function)
    {
        std::lock_guard lock(m_state->mutex);
        const std::uint64_t id = m_state->next++;
        m_state->slots.push_back({id, std::make_shared<std::function<void(Args...)>>(std::move(function))});
        return Disconnector(m_state, id);
    }

    void emit(Args... args) const
    {
        // A local reference keeps the state alive for the whole loop, even if a slot destroys the
        // signal.
        std::shared_ptr<tState> state = m_state;
        std::vector<tSlot> snapshot;
        {
            std::lock_guard lock(state->mutex);
            snapshot = state->slots;
        }
        // Slots connected during this emission are not in the snapshot, so they run only from the
        // next emit.
        for (const auto& slot : snapshot) {
            {
                // Each slot is checked again under the lock just before its call, so a slot
                // removed by an earlier slot is skipped. The lock is released before the call, so
                // a slot may connect or disconnect without deadlocking.
                std::lock_guard lock(state->mutex);
                bool present = false;
                for (const auto& s : state->slots)
                    present = present || s.id == slot.id;
                if (!present)
                    continue;
            }
            (*slot.function)(args...);
        }
    }

    std::size_t slotCount() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->slots.size();
    }

private:
    std::shared_ptr<tState> m_state = std::make_shared<tState>();
};

} // namespace VQ::VWL
