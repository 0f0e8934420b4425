#pragma once
// GUIDs in registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", as filters
// name interface classes.
#include "VQ/GP/Guid.h"

#include <optional>
#include <string>
#include <string_view>

namespace VQ::VHL2::GuidText {

// Exactly 38 characters: braces, hex groups of 8, 4, 4, 4 and 12 digits in
// either case, joined by hyphens. Anything else, including surrounding blanks,
// gives nothing.
std::optional<GP::Guid> parse(std::string_view text);

// Upper-case digits, in braces.
std::string format(const GP::Guid& guid);

} // namespace VQ::VHL2::GuidText
