#pragma once
// The platform base's message boxes drawn by SDL.
#include "VQ/GP/MessageBox.h"

namespace VQ::UIA::DETAIL {

class SdlMessageBox final : public GP::MessageBoxBackend {
public:
    std::optional<GP::eMessageBoxAnswer> show(const GP::MessageBoxRequest& request) override;
};

} // namespace VQ::UIA::DETAIL
