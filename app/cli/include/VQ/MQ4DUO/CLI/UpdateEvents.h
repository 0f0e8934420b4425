#pragma once
// What a script reads from --json: one JSON object per line on standard
// output, each with an "event" member (device, phase, progress, result).
// The man page mq4duo-cli(1) documents the members.
#include "VQ/MQ4DUO/CLI/DeviceListing.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace VQ::MQ4DUO::CLI {

class UpdateEvents {
public:
    explicit UpdateEvents(std::ostream& out);

    void device(const tListedDevice& device);
    void phase(std::string_view name, std::string_view serial);
    void progress(std::uint32_t blocksSent, bool finalBlockSent, std::string_view serial);
    void result(int exitCode, std::string_view end, std::string_view serial, std::string_view revision);

private:
    std::ostream& m_out;
};

// text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

} // namespace VQ::MQ4DUO::CLI
