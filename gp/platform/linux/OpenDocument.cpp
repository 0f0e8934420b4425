#include "VQ/GP/OpenDocument.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace VQ::GP {

bool openDocument(const char* text)
{
    if (!text)
        return false;
    char program[] = "xdg-open";
    std::string argument(text);
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    // No shell: the text reaches the handler as one argument, whatever it holds.
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the handler whenever it ends, so that no zombie stays behind.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace VQ::GP
