// Wall time of listing the emulated device through real libusb: our
// `mq4duo-cli --list` beside `dfu-util -l`, each a program of its own started
// the same way, against the same device. Prints figures; asserts nothing
// about speed.
//
// Run: usb_kernel_list_timing [runs, default 20]
#include "VQ/TestSupport/ChildProcess.h"
#include "EmulatedQ4Duo.h"

#include "VQ/UmockdevDevice/UmockdevPreload.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct tListing {
    std::vector<double> milliseconds;
    std::string firstOutput;
    int exitCode = 0;
};

tListing timeProgram(const std::vector<std::string>& argv, int runs)
{
    tListing listing;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const auto run = VQ::TestSupport::runChild(argv, 60s);
        listing.milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (i == 0) {
            listing.firstOutput = run.output;
            listing.exitCode = run.exitCode;
        }
    }
    std::ranges::sort(listing.milliseconds);
    return listing;
}

void print(const std::string& name, const tListing& listing)
{
    const auto& ms = listing.milliseconds;
    std::cout << fmt::format("{:<26} median {:7.1f} ms   min {:7.1f} ms   max {:7.1f} ms   (exit {}, {} runs)\n", name,
                             ms[ms.size() / 2], ms.front(), ms.back(), listing.exitCode, ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    VQ::UmockdevDevice::runUnderUmockdevPreload(argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    VQ::UsbKernelTesting::EmulatedQ4Duo q4;

    const tListing ours = timeProgram({MQ4DUO_CLI_PROGRAM, "--list"}, runs);
    const tListing theirs = timeProgram({DFU_UTIL_PROGRAM, "-l"}, runs);
    std::cout << "mq4duo-cli --list said:\n" << ours.firstOutput << "dfu-util -l said:\n" << theirs.firstOutput << "\n";
    print("mq4duo-cli --list", ours);
    print("dfu-util -l", theirs);
    return 0;
}
