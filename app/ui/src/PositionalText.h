#pragma once
// User-visible messages name their arguments "%1%", "%2%", ...
#include <initializer_list>
#include <string>
#include <string_view>

namespace VQ::MQ4DUO {

// One pass: text brought in by an argument is never substituted again.
std::string formatPositional(std::string_view pattern, std::initializer_list<std::string_view> arguments);

} // namespace VQ::MQ4DUO
