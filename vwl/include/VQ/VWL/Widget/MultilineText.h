#pragma once
// UTF-8 text wrapped into lines that fit the widget's content width; a line
// breaks after a tab, space, "-", "/" or "\", inside a word when there is no
// such place, and always at "\n".
#include "VQ/VWL/Widget/WidgetTemplate.h"

#include <cstddef>
#include <string>
#include <vector>

namespace VQ::VWL {

namespace DETAIL {

class MultilineText : public WidgetTemplate<MultilineText> {
public:
    static constexpr const char* kTypeName = "MultilineText";
    static constexpr const char* kInvalidUtf8Message =
        "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character";

    struct tLine {
        std::size_t start = 0;
        std::size_t length = 0;
        std::int32_t width = 0;
        bool operator==(const tLine&) const = default;
    };

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::vector<tLine>& lines() const { return m_lines; }
    std::string lineText(std::size_t index) const;
    std::int32_t lineSpacing() const { return m_lineSpacing; }
    const std::string& horizontalAlignment() const { return m_horizontalAlignment; }
    const std::string& verticalAlignment() const { return m_verticalAlignment; }
    // Turns off the label's own vertical placement and the shortening of an
    // overflowing last line; the height then follows the wrapped lines.
    void setFullText(bool on);
    bool fullText() const { return m_fullText; }
    // True when the last wrap met invalid UTF-8.
    bool wrapFailed() const { return m_wrapFailed; }

    void wrap();
    void layoutChildren() override;
    void restyle() override;
    void setHeight(std::int32_t height) override;

protected:
    void sizeChanged() override { wrap(); }

private:
    std::string m_text;
    std::vector<tLine> m_lines;
    std::int32_t m_lineSpacing = 0;
    std::string m_horizontalAlignment = "left";
    std::string m_verticalAlignment = "top";
    bool m_fullText = false;
    bool m_wrapFailed = false;
    // Lines and margins at the last wrap; 0 before the first one.
    std::int32_t m_textHeight = 0;
};

} // namespace DETAIL

class MultilineLabel : public DETAIL::MultilineText {
public:
    static constexpr const char* kTypeName = "MultilineLabel";

    static std::shared_ptr<MultilineLabel> create() { return std::make_shared<MultilineLabel>(); }
    InternedName typeName() const override
    {
        static const InternedName name(kTypeName);
        return name;
    }
    void restyle() override { MultilineText::restyle(); }
    void paint(PaintContext& context) override;
};

using MultilineLabelPtr = std::shared_ptr<MultilineLabel>;

} // namespace VQ::VWL
