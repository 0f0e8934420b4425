#pragma once
// The command-line updater on a chosen bus, with its exit code: one device,
// the one with a given serial number, or all of them; or only a list or a
// check.
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"

#include "VQ/MQ4DUO/DeviceDetails.h"

#include <functional>
#include <ostream>

namespace VQ::MQ4DUO::CLI {

struct tCliOutput {
    std::ostream& messages;      // what a person reads
    std::ostream* json = nullptr; // JSON Lines for --json
    // The question before an update; empty: none.
    std::function<bool(const tDeviceDetails&)> confirm;
};

// On the virtual devices (with the options' fault), or on USB through libusb.
int runHeadless(const tHeadlessOptions& options, std::ostream& out);
int runHeadless(const tHeadlessOptions& options, const tCliOutput& output);

} // namespace VQ::MQ4DUO::CLI
