#pragma once
// Runs another program to its end, as a child of this process: it inherits
// the environment, and with it umockdev's preload library and the test bed.
// A child that outlives its time limit is killed, by its process id.
#include <chrono>
#include <string>
#include <vector>

namespace VQ::UsbKernelTesting {

struct tChildResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;  // -1 unless it exited normally
    std::string output; // standard output and standard error, interleaved
};

tChildResult runChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

} // namespace VQ::UsbKernelTesting
