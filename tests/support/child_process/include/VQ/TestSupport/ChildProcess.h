#pragma once
// Runs another program to its end, as a child of this process: it inherits
// the environment (under umockdev, its preload library and the test bed).
// A child that outlives its time limit is killed, by its process id.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace VQ::TestSupport {

struct tChildResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;   // -1 unless it exited normally
    int endSignal = 0;   // the signal that ended it, if one did
    std::string output;  // standard output and standard error, interleaved
};

// Called with the child's process id and its output so far, each time more
// arrived: a test can act on what the child says (send it a signal, say).
using tOnOutput = std::function<void(pid_t child, const std::string& output)>;

tChildResult runChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                      const tOnOutput& onOutput = {});

} // namespace VQ::TestSupport
