/*
 * Builds the exception thrown for failed assertions, with its what() text formatted once at
 * construction. It also holds a process-wide atomic switch that says whether assertions throw.
 */
#include "VQ/GP/Assertion.h"

#include <fmt/format.h>

#include <atomic>

namespace VQ::GP {

namespace {

std::atomic<bool> g_throwing{false};

} // namespace

Assertion::exception::exception(std::string file, int line, std::optional<std::string> text)
    : m_file(std::move(file))
    , m_line(line)
    , m_text(std::move(text))
    , m_description(m_text ? fmt::format("Assertion in {}:{} {}", m_file, m_line, *m_text)
                           : fmt::format("Assertion in {}:{}", m_file, m_line))
{
}

const char* Assertion::exception::what() const noexcept
{
    return m_description.c_str();
}

void Assertion::setThrowing(bool throwing)
{
    g_throwing.store(throwing);
}

bool Assertion::throwing()
{
    return g_throwing.load();
}

} // namespace VQ::GP
