/*
 * Wraps UTF-8 text into lines for a multi-line label. wrap walks the text one code point at a time
 * and measures the current line with the picked font at the pane's scale. It breaks at line feeds
 * and, when a line grows too wide, after the last tab, space, hyphen, slash or backslash. It
 * records each line's start, length and width, and then the total text height. setText, restyle
 * and layout all run wrap again. In full-text mode the widget's height is forced to that text
 * height.
 */
#include "VQ/VWL/Widget/MultilineText.h"

#include "VQ/VWL/Widget/Pane.h"

#include "VQ/GP/Report.h"
#include "VQ/UIA/Font/Font.h"

#include <cmath>
#include <optional>

namespace VQ::VWL {

namespace DETAIL {

namespace {

// The code point at pos and its length; nullopt for an invalid sequence.
std::optional<std::pair<std::uint32_t, std::size_t>> decode(const std::string& s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80)
        return std::make_pair(std::uint32_t(lead), std::size_t(1));
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is invalid.
    if (pos + length > s.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and UTF-16 surrogate values.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return std::make_pair(cp, length);
}

// The break falls after these characters, so they end the line they close.
bool isBreakAfter(std::uint32_t cp) { return cp == '\t' || cp == ' ' || cp == '-' || cp == '/' || cp == '\\'; }

} // namespace

void MultilineText::setText(std::string text)
{
    // Equal text skips rewrapping entirely.
    if (text == m_text)
        return;
    m_text = std::move(text);
    wrap();
}

std::string MultilineText::lineText(std::size_t index) const
{
    if (index >= m_lines.size())
        return {};
    return m_text.substr(m_lines[index].start, m_lines[index].length);
}

void MultilineText::layoutChildren() { wrap(); }

void MultilineText::setFullText(bool on)
{
    if (on == m_fullText)
        return;
    m_fullText = on;
    requestLayout();
}

void MultilineText::setHeight(std::int32_t height)
{
    // In full-text mode the computed text height overrides the request. Before the first wrap
    // (height 0), the request is used.
    Widget::setHeight(m_fullText && m_textHeight > 0 ? m_textHeight : height);
}

void MultilineText::restyle()
{
    static const InternedName kHorizontal("horizontal-alignment"), kVertical("vertical-alignment"),
        kLineSpacing("line-spacing");
    m_horizontalAlignment = styleText(kHorizontal, "left");
    m_verticalAlignment = styleText(kVertical, "top");
    m_lineSpacing = styleInt(kLineSpacing, 0);
    Widget::restyle();
    wrap();
    requestRepaint();
}

void MultilineText::wrap()
{
    m_lines.clear();
    m_wrapFailed = false;
    const auto font = pickedFont();
    const float scale = pane() ? pane()->scale() : 1.0f;
    font->setScale(scale);
    const std::int32_t available = saturate(std::int64_t(width()) - margin().left - margin().right);
    auto measure = [&](std::size_t start, std::size_t length) {
        if (length == 0)
            return std::int32_t(0);
        const std::string_view view(m_text.data() + start, length);
        // Width is measured in device units at the pane's scale, then divided back to layout units
        // and rounded.
        return std::int32_t(std::lround(float(font->lineWidth(view, std::int32_t(length))) / scale));
    };
    auto close = [&](std::size_t start, std::size_t end) {
        m_lines.push_back({start, end - start, measure(start, end - start)});
    };

    std::size_t start = 0;
    std::size_t lastBreak = std::string::npos;
    std::size_t pos = 0;
    bool lineFeedLast = false;
    while (pos < m_text.size()) {
        const std::size_t codeStart = pos;
        const auto decoded = decode(m_text, pos);
        if (!decoded) {
            // What cannot be decoded is not dropped: it ends the text as one line.
            GP::report(1, "%s\n", kInvalidUtf8Message);
            m_wrapFailed = true;
            close(start, m_text.size());
            break;
        }
        const auto [cp, length] = *decoded;
        pos += length;
        lineFeedLast = cp == '\n';
        if (cp == '\n') {
            // The line feed itself is left out of the line it closes.
            close(start, codeStart);
            start = pos;
            lastBreak = std::string::npos;
            continue;
        }
        if (measure(start, pos - start) > available) {
            std::size_t end;
            // The line ends at the last break point, otherwise before this code point, otherwise
            // after it. Scanning resumes at the new start, so the overflowing code point is
            // measured again. Example: "ab cd" too wide at "d" gives "ab " and then starts at "c".
            if (lastBreak != std::string::npos && lastBreak > start)
                end = lastBreak;
            else if (codeStart > start)
                end = codeStart;
            else
                end = pos; // one code point per line at least
            close(start, end);
            start = end;
            lastBreak = std::string::npos;
            pos = start;
            continue;
        }
        if (isBreakAfter(cp))
            lastBreak = pos;
    }
    // A forced break at the very end leaves nothing for another line.
    if (!m_wrapFailed && (start < m_text.size() || m_lines.empty() || lineFeedLast))
        close(start, m_text.size());
    // Example: line height 30 device units at scale 1.5 gives 20, plus spacing 2 gives 22. Three
    // lines with margins 4+4 give a text height of 74.
    const std::int64_t lineHeight = std::llround(double(font->lineHeight()) / scale) + m_lineSpacing;
    m_textHeight = saturate(lineHeight * std::int64_t(m_lines.size()) + margin().top + margin().bottom);
    if (m_fullText)
        Widget::setHeight(m_textHeight);
    requestRepaint();
}

} // namespace DETAIL

} // namespace VQ::VWL
