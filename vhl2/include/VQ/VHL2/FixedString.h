#pragma once
// Text of fixed capacity kept in place, so that records holding it stay plain
// values that copy without allocating: a length byte, the characters, then a
// terminating NUL, N bytes in all.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VQ::VHL2 {

template <std::size_t N>
class FixedString {
    static_assert(N >= 2 && N <= 257, "the length must fit the length byte");

public:
    static constexpr std::size_t kMaxLength = N - 2;

    constexpr FixedString() noexcept = default;

    // For literals: one that does not fit does not compile, so a comparison
    // with a long literal can never match a cut-down copy of it.
    template <std::size_t M>
        requires(M - 1 <= kMaxLength)
    constexpr FixedString(const char (&text)[M]) noexcept
    {
        std::size_t length = 0;
        while (length < M && text[length] != '\0')
            ++length;
        assign(std::string_view(text, length));
    }

    // Text longer than kMaxLength is cut there.
    constexpr explicit FixedString(std::string_view text) noexcept { assign(text); }

    constexpr FixedString(const FixedString& other) noexcept { *this = other; }

    // Only the length byte and the characters travel; the terminator is
    // written afresh so that a shorter text never shows the tail of the
    // longer one it replaced.
    constexpr FixedString& operator=(const FixedString& other) noexcept
    {
        const std::size_t length = other.m_length;
        m_length = other.m_length;
        std::copy_n(other.m_chars, length, m_chars);
        m_chars[length] = '\0';
        return *this;
    }

    constexpr std::size_t size() const noexcept { return m_length; }
    constexpr bool empty() const noexcept { return m_length == 0; }
    constexpr std::string_view view() const noexcept { return {m_chars, m_length}; }
    constexpr const char* c_str() const noexcept { return m_chars; }

    // Length and bytes, not C-string rules: embedded NULs count.
    friend constexpr bool operator==(const FixedString& a, const FixedString& b) noexcept
    {
        return a.view() == b.view();
    }

    // Bytes compare unsigned; a proper prefix is the smaller.
    friend constexpr std::strong_ordering operator<=>(const FixedString& a, const FixedString& b) noexcept
    {
        return a.view() <=> b.view();
    }

private:
    constexpr void assign(std::string_view text) noexcept
    {
        const std::size_t length = std::min(text.size(), kMaxLength);
        m_length = static_cast<std::uint8_t>(length);
        std::copy_n(text.data(), length, m_chars);
        m_chars[length] = '\0';
    }

    std::uint8_t m_length = 0;
    char m_chars[N - 1] = {};
};

} // namespace VQ::VHL2
