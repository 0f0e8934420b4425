#pragma once
// A widget with one text; with auto-size on it takes the size of its text in
// its current font.
#include "VQ/VWL/Widget/PaintRecipes.h"
#include "VQ/VWL/Widget/WidgetTemplate.h"

#include <string>

namespace VQ::VWL {

namespace DETAIL {
// Width and height of the text at the pane's scale, in design pixels, before
// margins: {advance, lines x line height}.
std::pair<std::int32_t, std::int32_t> measureText(const Widget& widget, const std::string& text);
} // namespace DETAIL

template <class T>
class TextPanel : public WidgetTemplate<T> {
public:
    const std::string& text() const { return m_text; }
    void setText(std::string text)
    {
        if (text == m_text)
            return;
        m_text = std::move(text);
        if (m_autoSize)
            this->markForRestyle();
        this->requestRepaint();
    }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on)
    {
        m_autoSize = on;
        this->markForRestyle();
    }
    // Mode of the framework's text shortening (0 at construction: the text
    // is drawn whole), and a function of the panel's own that replaces it.
    int shorteningMode() const { return m_shortening.mode; }
    void setShorteningMode(int mode)
    {
        m_shortening.mode = mode;
        this->requestRepaint();
    }
    void setShorteningFunction(std::function<std::string(const std::string&, std::int32_t)> function)
    {
        m_shortening.function = std::move(function);
        this->requestRepaint();
    }
    bool verticalText() const { return m_verticalText; }
    void setVerticalText(bool on)
    {
        m_verticalText = on;
        this->markForRestyle();
    }

    void restyle() override
    {
        Widget::restyle();
        applyAutoSize();
    }

    void paint(PaintContext& context) override
    {
        Widget::paint(context);
        DETAIL::paintSingleLineText(*this, context, m_text, m_verticalText, m_shortening);
    }

    void applyAutoSize()
    {
        if (!m_autoSize || !this->pane())
            return;
        auto [advance, height] = DETAIL::measureText(*this, m_text);
        if (m_verticalText)
            std::swap(advance, height);
        const Margins& m = this->margin();
        std::int32_t w = Widget::saturate(std::int64_t(advance) + m.left + m.right);
        std::int32_t h = Widget::saturate(std::int64_t(height) + m.top + m.bottom);
        if (this->maxWidth() > 0)
            w = std::min(w, this->maxWidth());
        if (this->maxHeight() > 0)
            h = std::min(h, this->maxHeight());
        this->setSize(w, h);
    }

private:
    std::string m_text;
    DETAIL::tTextShortening m_shortening;
    bool m_autoSize = false;
    bool m_verticalText = false;
};

} // namespace VQ::VWL
