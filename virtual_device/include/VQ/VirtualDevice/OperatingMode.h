#pragma once

namespace VQ::VirtualDevice {

// Which firmware answers on the bus: the application (with its DFU run-time
// interface) or the boot loader in DFU mode.
enum class eOperatingMode { normal, dfu };

} // namespace VQ::VirtualDevice
