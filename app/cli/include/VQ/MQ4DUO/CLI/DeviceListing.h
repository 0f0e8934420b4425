#pragma once
// Every Mixora Q4 Duo on the bus, in normal operation or in DFU mode, as
// --list shows it, including those this user cannot open.
#include <ostream>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::CLI {

enum class eDeviceAccess { usable, noPermission, busy };

struct tListedDevice {
    std::string location;   // "<bus>-<port path>"
    bool dfuMode = false;
    std::string serial;     // empty when the device could not be opened
    std::string revision;   // "-" when the device could not be opened
    bool updateNeeded = false;
    eDeviceAccess access = eDeviceAccess::usable;
    std::string node;       // the device file, for access problems
};

// On whatever bus is installed.
std::vector<tListedDevice> listDevices();

std::string_view accessText(eDeviceAccess access);

// One line per device under a heading; "no device found" for none.
void printDeviceTable(const std::vector<tListedDevice>& devices, std::ostream& out);

} // namespace VQ::MQ4DUO::CLI
