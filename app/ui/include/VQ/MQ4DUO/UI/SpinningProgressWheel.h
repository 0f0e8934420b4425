#pragma once
// The busy wheel of the information panel. It draws nothing itself: its
// attribute "step" (S0 to S11) picks the frame of the stylesheet's picture.
// The wizard ticks it; it never arms a timer of its own.
#include "VQ/VWL/Widget/Bar.h"

#include <cstdint>
#include <memory>

namespace VQ::MQ4DUO {

class SpinningProgressWheel : public VWL::Bar {
public:
    static constexpr std::int32_t kFrameCount = 12;

    static std::shared_ptr<SpinningProgressWheel> create() { return std::make_shared<SpinningProgressWheel>(); }

    // Starts again from frame 0; "step" keeps its value until the second tick.
    void start();
    void stop();
    // One frame every second tick while running.
    void onTimer() override;

    bool running() const { return m_running; }
    std::int32_t tickCount() const { return m_tickCount; }
    std::int32_t frame() const { return m_frame; }

private:
    bool m_running = false;
    std::int32_t m_tickCount = 0;
    std::int32_t m_frame = 0;
};

using SpinningProgressWheelPtr = std::shared_ptr<SpinningProgressWheel>;

} // namespace VQ::MQ4DUO
