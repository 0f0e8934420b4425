#pragma once
// Whether a udev rule for the device's vendor is installed: it tells a user
// who may not open the device whether to install the rule or only to replug.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::MQ4DUO {

// The folders udev reads rules from, in its order of precedence.
std::vector<std::string> udevRuleFolders();

// The first *.rules file in folders with an active line that matches
// idVendor vendorHex (four hex digits, any case); nothing when none does.
std::optional<std::string> findUdevRuleForVendor(const std::vector<std::string>& folders, std::string_view vendorHex);

} // namespace VQ::MQ4DUO
