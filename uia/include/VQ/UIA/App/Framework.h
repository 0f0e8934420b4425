#pragma once
// The framework layer's start and end, the framework main and the process
// language code.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::UIA {

// Once per process: key tables, the platform's video layer, the cursor table,
// the asynchronous target registry and the message-box backend. On a failed
// step everything is undone and the result is false.
bool initFramework();
void exitFramework();
bool frameworkInitialised();

// The framework main: startUp, run when it succeeded, then the module's
// shutdown(initOk) in every case. Without a module it does nothing. Returns
// the process exit code, 0.
int frameworkMain(int argc, char** argv);

// Asks the module for its language, sets the process language code and runs
// the module's init; false without a module or when init fails.
bool startUp();

// A non-empty code unchanged but cut to 15 characters; an empty one from the
// primary language (low 10 bits) of the user's language id: 7 "DEU", 10
// "SPA", 12 "FRA", 16 "ITA", 17 "JPN", else "ENG".
std::string resolveLanguageCode(std::string_view code, std::uint16_t userLanguageId);
void setProcessLanguageCode(std::string code);
std::string processLanguageCode();

// The process's command line as the framework main received it.
const std::vector<std::string>& commandLineArguments();
void setCommandLineArguments(std::vector<std::string> arguments);

} // namespace VQ::UIA
