#pragma once
// A slider: for now its type name and its horizontal flag, which selectors
// read as the attribute "isHorizontal".
#include "VQ/VWL/Widget/WidgetTemplate.h"

namespace VQ::VWL {

class Slider : public WidgetTemplate<Slider> {
public:
    static constexpr const char* kTypeName = "Slider";

    explicit Slider(bool horizontal = true) { setHorizontal(horizontal); }
    bool isHorizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal)
    {
        m_horizontal = horizontal;
        setBuiltInHorizontal(horizontal);
        markForRestyle();
    }

private:
    bool m_horizontal = true;
};

} // namespace VQ::VWL
