/*
 * Replaces each "%N%" marker, N a single digit 1 to 9, with the N-th argument in one left-to-right
 * scan. Markers that are unknown, unclosed or have more than one digit are copied as plain text.
 */
#include "PositionalText.h"

namespace VQ::MQ4DUO {

std::string formatPositional(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '%') {
            const std::size_t close = pattern.find('%', i + 1);
            // The closing percent must sit exactly two places after the opening one, so "%10%"
            // stays literal: its closing percent is three places on.
            if (close != std::string_view::npos && close == i + 2 && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
                const std::size_t index = std::size_t(pattern[i + 1] - '1');
                if (index < arguments.size()) {
                    out += *(arguments.begin() + index);
                    i = close + 1;
                    continue;
                }
            }
        }
        out += pattern[i++];
    }
    return out;
}

} // namespace VQ::MQ4DUO
