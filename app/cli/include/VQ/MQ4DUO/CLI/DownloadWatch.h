#pragma once
// What a driver that can see the bus learns about a download while the
// update thread runs it: the logic itself reports only its end.
#include "VQ/GP/Clock.h"

#include <cstdint>
#include <optional>

namespace VQ::MQ4DUO::CLI {

struct tDownloadProgress {
    std::uint32_t blocksSent = 0; // data blocks the device took; not the closing empty one
    std::optional<GP::Clock::time_point> firstBlockAt;
    std::optional<GP::Clock::time_point> finalBlockAt;  // the empty block: manifestation begins
    std::optional<GP::Clock::time_point> leftDfuModeAt; // the reset that ends DFU mode
};

class DownloadWatch {
public:
    virtual ~DownloadWatch() = default;
    // Forgets what was seen so far: the next download starts from nothing.
    virtual void restart() = 0;
    virtual tDownloadProgress progress() const = 0;
};

} // namespace VQ::MQ4DUO::CLI
