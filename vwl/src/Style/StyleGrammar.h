#pragma once
// The entry into the stylesheet grammar; the grammar itself stays in its
// source file, so that nothing else compiles the parser library.
#include <string>
#include <string_view>

namespace VQ::VWL {

class StyleParser2;

// Parses one buffer (8-bit text, any byte-order mark already skipped) under
// the given sheet name, appending to the parser's rules, constants and error
// log. True when the grammar ran through the whole buffer.
bool parseStyleBuffer(StyleParser2& parser, std::string_view buffer, const std::string& name);

} // namespace VQ::VWL
