#pragma once
// A text panel without interaction.
#include "VQ/VWL/Widget/TextPanel.h"

namespace VQ::VWL {

class Label : public TextPanel<Label> {
public:
    static constexpr const char* kTypeName = "Label";
};

using LabelPtr = std::shared_ptr<Label>;

} // namespace VQ::VWL
