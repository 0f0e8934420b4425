#include "VQ/UmockdevDevice/UmockdevPreload.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace VQ::UmockdevDevice {

namespace {

// Set before the restart, so that a wrapper that fails to preload cannot
// make the program restart for ever.
constexpr char kRestartedMarker[] = "VQ_UMOCKDEV_RESTARTED";

std::string ownExecutable()
{
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), std::size_t(length)) : std::string();
}

} // namespace

bool umockdevPreloaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libumockdev-preload") != std::string::npos)
            return true;
    }
    return false;
}

void runUnderUmockdevPreload(char** argv)
{
    if (umockdevPreloaded())
        return;
    if (std::getenv(kRestartedMarker)) {
        std::fprintf(stderr, "umockdev-wrapper did not preload libumockdev-preload\n");
        std::_Exit(127);
    }
    setenv(kRestartedMarker, "1", 1);
#if defined(__SANITIZE_ADDRESS__)
    // The preload library comes before the sanitizer's runtime.
    const char* options = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":verify_asan_link_order=0").c_str(), 1);
#endif
    // The real path: the wrapper runs env, for which /proc/self/exe is env.
    const std::string self = ownExecutable();
    std::vector<char*> args{const_cast<char*>("umockdev-wrapper"), const_cast<char*>(self.c_str())};
    for (char** arg = argv + 1; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::perror("cannot start umockdev-wrapper");
    std::_Exit(127);
}

} // namespace VQ::UmockdevDevice
