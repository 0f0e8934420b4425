#pragma once
// A container that lays its children out along its direction.
#include "VQ/VWL/Widget/WidgetTemplate.h"

#include <functional>

namespace VQ::VWL {

class Bar : public WidgetTemplate<Bar> {
public:
    static constexpr const char* kTypeName = "Bar";

    enum eDirection : std::int32_t {
        DirectionLeftToRight = 1,
        DirectionRightToLeft = 4096,
        DirectionTopToBottom = 16,
        DirectionBottomToTop = 256,
    };
    using tBreadthFunction = std::function<void(Bar&)>;

    Bar();

    // Also sets the style name (the same text as the bar's id, by custom).
    void setDirection(std::int32_t direction, std::string_view style);
    std::int32_t direction() const { return m_direction; }
    bool isHorizontal() const { return m_direction == DirectionLeftToRight || m_direction == DirectionRightToLeft; }
    std::int32_t spacing() const { return m_spacing; }
    void setSpacing(std::int32_t spacing);
    std::int32_t flexibleIndex() const { return m_flexibleIndex; }
    void setFlexibleIndex(std::int32_t index);
    void setBreadthFunction(tBreadthFunction function) { m_breadthFunction = std::move(function); }
    bool hasBreadthFunction() const { return bool(m_breadthFunction); }
    void setLengthComputed(bool on) { m_lengthComputed = on; }
    bool lengthComputed() const { return m_lengthComputed; }

    // The largest child breadth plus outer margins, plus the bar's margins
    // across its direction.
    static void standardBreadth(Bar& bar);

    void layoutChildren() override;
    void restyle() override;
    void afterLayout() override;
    void setWidth(std::int32_t width) override;
    void setHeight(std::int32_t height) override;

private:
    void warnContradictions();
    void sizeFlexibleChild();
    void stackChildren();

    std::int32_t m_direction = DirectionLeftToRight;
    std::int32_t m_spacing = 0;
    std::int32_t m_flexibleIndex = -1;
    tBreadthFunction m_breadthFunction;
    bool m_lengthComputed = false;
};

using BarPtr = std::shared_ptr<Bar>;

} // namespace VQ::VWL
