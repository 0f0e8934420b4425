#pragma once
// The headless update on a chosen bus, with its exit code.
#include "VQ/MQ4DUO/CLI/DownloadWatch.h"
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"

#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

#include <ostream>

namespace VQ::MQ4DUO::CLI {

// Runs the update with logic on whatever bus is installed; watch may be null.
// The platform base need not be started for it: the update searches on
// demand and listens for no device notifications.
int runHeadlessUpdate(MQ4DUOUpdaterUpgradeLogic& logic, DownloadWatch* watch, const tHeadlessOptions& options,
                      std::ostream& out);

// On the virtual device (with the options' fault), or on USB through libusb.
int runHeadless(const tHeadlessOptions& options, std::ostream& out);

} // namespace VQ::MQ4DUO::CLI
