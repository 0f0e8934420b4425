#pragma once
// This product's description: the names and texts of the Q4 Duo updater and
// the upgrade logic's operations bound as callables.
#include "VQ/MQ4DUO/FirmwareUpdaterDescription.h"

#include <memory>

namespace VQ::MQ4DUO {

class MQ4DUOUpdaterUpgradeLogic;

// Given to the platform base before the description exists; the same text as
// the description's title.
inline constexpr const char* kProgramTitle = "MIXORA Q4 DUO UPDATER";
// Used when the program's own version cannot be read.
inline constexpr const char* kFallbackVersion = "3.22.1";

// The callables hold the logic by plain pointer: the logic must outlive the
// record and every copy taken of its callables.
std::unique_ptr<FirmwareUpdaterDescription> makeProductDescription(MQ4DUOUpdaterUpgradeLogic& logic);

} // namespace VQ::MQ4DUO
