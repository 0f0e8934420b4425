/*
 * Advances a frame counter on every second timer tick while the wheel is running, wrapping at
 * kFrameCount and publishing the frame as the "step" attribute "S0", "S1", and so on; start resets
 * both counters.
 */
#include "VQ/MQ4DUO/UI/SpinningProgressWheel.h"

#include <fmt/format.h>

namespace VQ::MQ4DUO {

void SpinningProgressWheel::start()
{
    m_running = true;
    m_tickCount = 0;
    m_frame = 0;
}

void SpinningProgressWheel::stop() { m_running = false; }

void SpinningProgressWheel::onTimer()
{
    if (!m_running)
        return;
    ++m_tickCount;
    if (m_tickCount % 2 != 0)
        return;
    m_frame = (m_frame + 1) % kFrameCount;
    setAttribute("step", fmt::format("S{}", m_frame));
}

} // namespace VQ::MQ4DUO
