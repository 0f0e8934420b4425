#pragma once
// The end of the process after an unrecoverable error: a message box reading
// "Error <file>:<line>" (and the text below it), then exit code 1.
#include <cstdint>

namespace VQ::GP {

using FatalErrorCallback = void (*)(const char* file, int line, const char* text, std::intptr_t value);
using FatalErrorExitHook = void (*)();

// Neither is installed in this program. The callback receives the file and
// text after the checks below (null when unusable).
void setFatalErrorCallback(FatalErrorCallback callback);
void setFatalErrorExitHook(FatalErrorExitHook hook);

// file and text are used only when they are purely ASCII and end within 1024
// bytes; otherwise they count as absent. A fatal error raised while another
// is being handled ends the process at once. Throws Assertion::exception
// instead when Assertion::setThrowing(true) was called.
[[noreturn]] void fatalError(const char* file, int line, const char* text = nullptr, std::intptr_t value = 0);

} // namespace VQ::GP
