#pragma once
// Failed assertions. They end the process through fatalError, unless the
// platform base is configured to throw, in which case fatalError throws
// Assertion::exception instead.
#include "VQ/GP/FatalError.h"

#include <exception>
#include <optional>
#include <string>

namespace VQ::GP {

class Assertion {
public:
    class exception : public std::exception {
    public:
        exception(std::string file, int line, std::optional<std::string> text);

        // "Assertion in <file>:<line> <text>", or without text "Assertion in <file>:<line>".
        const char* what() const noexcept override;

        const std::string& file() const { return m_file; }
        int line() const { return m_line; }
        const std::optional<std::string>& text() const { return m_text; }

    private:
        std::string m_file;
        int m_line;
        std::optional<std::string> m_text;
        std::string m_description;
    };

    // Off unless a program switches it on.
    static void setThrowing(bool throwing);
    static bool throwing();
};

} // namespace VQ::GP

#define VQ_GP_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::VQ::GP::fatalError(__FILE__, __LINE__, #condition, 0))
