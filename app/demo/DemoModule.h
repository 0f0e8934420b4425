#pragma once
// The product module as the demonstration runs it: its own window title and
// instance name, and an application that writes what the window shows to
// standard output, so that a script can follow it.
#include "VQ/MQ4DUO/Shell/MQ4DUOUpdaterAppModule.h"

namespace VQ::MQ4DUO::Demo {

inline constexpr const char* kDemoWindowTitle = "MQ4DUO Updater (virtual device)";
inline constexpr const char* kDemoInstanceId = "MQ4DUOUpdaterDemo-0C6F2A91-47D3-4B8E-A5F0-93E1D27B6C48";

class DemoModule final : public MQ4DUOUpdaterAppModule {
public:
    DemoModule();

protected:
    std::unique_ptr<UIA::IApplication> createApplication(FirmwareUpdaterDescription& description) override;
};

} // namespace VQ::MQ4DUO::Demo
