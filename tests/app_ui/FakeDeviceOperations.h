#pragma once
// A product description of the test's own and the five device operations
// answering from queues the test fills; shared by the wizard's tests and its
// benchmark.
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"

#include <deque>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::WizardTest {

inline FirmwareUpdaterDescription testDescription()
{
    FirmwareUpdaterDescription d;
    d.deviceName = "Mixora Q4 Duo";
    d.productCode = "MQ4DUO";
    d.displayName = "MQ4DUO Updater";
    d.title = "MIXORA Q4 DUO UPDATER";
    d.copyright = "(c) 2026";
    d.version = "3.22.1";
    d.contributorLines = {"Ada, Ben", "Cleo, Dan", "Eve, Finn", "Gus, Hana", ""};
    d.windowTitle = d.displayName;
    d.instanceId = "test";
    return d;
}

// The five operations the wizard calls, answering from queues; an empty
// queue answers false. Every call is logged by name.
struct FakeDevice {
    std::deque<bool> findAnswers;
    std::deque<bool> enterAnswers;
    std::deque<bool> reenterAnswers;
    std::deque<bool> startAnswers;
    // Written into the slot when startUpdate answers false.
    std::int32_t refusedResult = -1;
    tUpdateResultSlot* slot = nullptr;
    std::string installed = "0.2.8";
    std::string newest = "0.2.9";
    std::string serial = "MQ4D-000123";
    std::vector<std::string> calls;
    // The last search found the device.
    bool present = false;

    static bool next(std::deque<bool>& answers)
    {
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void install(UpdateWizardMainWidget& wizard)
    {
        wizard.setOperations(
            [this] {
                calls.push_back("find");
                present = next(findAnswers);
                return present;
            },
            [this] {
                calls.push_back("enter");
                return next(enterAnswers);
            },
            [this] {
                calls.push_back("reenter");
                return next(reenterAnswers);
            },
            [this](tUpdateResultSlot& result) {
                calls.push_back("start");
                slot = &result;
                const bool started = next(startAnswers);
                if (!started)
                    result = refusedResult;
                return started;
            },
            [this](VHL2::USBDeviceInfo& info, std::string& installedRevision, std::string& newestRevision,
                   bool& updateNeeded) {
                calls.push_back("read");
                // The logic reports nothing of a device it has not found.
                if (present) {
                    info.serialNumber = serial;
                    installedRevision = installed;
                }
                newestRevision = newest;
                updateNeeded = installedRevision != newest;
            });
    }
};

} // namespace VQ::MQ4DUO::WizardTest
