/*
 * Turns a tDeviceProblem into the sentence and the fix shown to the user. For access problems the
 * text names the USB location, the device node when it is known, and, for a busy interface, the
 * programs holding it. The fix for a missing permission depends on whether a udev rule for the
 * vendor is found. waitsInDfuMode is true when the problem's product id is the DFU-mode id.
 */
#include "VQ/MQ4DUO/DeviceProblemAdvice.h"

#include "VQ/MQ4DUO/UdevRuleSearch.h"

#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VHL2/TargetDevice.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace VQ::MQ4DUO {

namespace {

// Whether the rule is there decides between installing it and only replugging.
std::string accessFix()
{
    const auto folders = udevRuleFolders();
    // This suffix is appended to both fixes.
    const std::string plugdev = "; over SSH or in a script, be in the plugdev group (adduser USER plugdev, then log in "
                                "again)";
    // The rule folders are searched each time this advice is built. A rule that is found means the
    // user only has to replug.
    if (const auto rule = findUdevRuleForVendor(folders, "1d2b"))
        return fmt::format("the udev rule {} for vendor 1d2b is installed: unplug and replug the device so that it "
                           "applies{}",
                           *rule, plugdev);
    return fmt::format("no udev rule for vendor 1d2b was found in {}: install the package's "
                       "70-mq4duo-updater.rules into /usr/lib/udev/rules.d, then unplug and replug the device{}",
                       fmt::join(folders, ", "), plugdev);
}

std::string nodeText(const VHL2::tUsbAccessProblem& access)
{
    // An empty node adds nothing; otherwise the node is appended as " (node)".
    return access.node.empty() ? std::string() : fmt::format(" ({})", access.node);
}

} // namespace

tProblemAdvice adviseOn(const tDeviceProblem& problem)
{
    const VHL2::tUsbAccessProblem& access = problem.access;
    const bool inDfuMode = access.productId == VHL2::TargetDevice::dfuModeProductId;
    switch (problem.kind) {
    case eDeviceProblem::noPermission:
        return {fmt::format("a Mixora Q4 Duo is connected at USB {}{} but this user may not open it", access.location,
                            nodeText(access)),
                accessFix(), inDfuMode};
    case eDeviceProblem::heldByAnotherProgram:
        return {fmt::format("the Mixora Q4 Duo at USB {}{} is in use by another program{}", access.location,
                            nodeText(access),
                            access.holders.empty() ? std::string()
                                                   : fmt::format(": {}", fmt::join(access.holders, ", "))),
                "close that program and try again", inDfuMode};
    // The fix is empty because the user can do nothing. waitsInDfuMode is false because such a
    // device is never switched. A size of 0 reads "a transfer size of 0 bytes".
    case eDeviceProblem::unusableTransferSize:
        return {fmt::format("the device announces a transfer size of {} bytes, which no download can use (1 to {}): "
                            "it was left in normal operation",
                            problem.transferSize, VHL2::DFUDevice::kLargestTransferSize),
                {}, false};
    // For none, adviseOn returns empty text and fix with waitsInDfuMode false.
    case eDeviceProblem::none:
        break;
    }
    return {};
}

} // namespace VQ::MQ4DUO
