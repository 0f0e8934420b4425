#pragma once
// Saves a rendered picture as an 8-bit RGBA PNG, to be looked at.
#include "VQ/UIA/Picture/Picture.h"

#include <filesystem>

namespace VQ::MQ4DUO::WizardTest {

bool savePng(const UIA::Picture& picture, const std::filesystem::path& path);

} // namespace VQ::MQ4DUO::WizardTest
