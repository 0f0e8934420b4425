#pragma once
// What a picture carries besides its pixels: transparency, animation frames
// and nine-slice margins, with a stored form for resources.
#include <cstdint>

namespace VQ::GP {
class Stream;
}

namespace VQ::UIA {

class PictureProperties {
public:
    static constexpr std::int32_t kFramesStacked = 1;
    static constexpr std::int32_t kFramesSideBySide = 2;
    static constexpr std::int32_t kSliceTopBottom = 0x1;
    static constexpr std::int32_t kSliceLeftRight = 0x2;
    // version, hasAlpha, seven int32 fields
    static constexpr std::uint32_t kStoredVersion = 1;
    static constexpr int kStoredBytes = 33;

    PictureProperties() = default;
    PictureProperties(const PictureProperties&) = default;
    PictureProperties& operator=(const PictureProperties&) = default;

    // The virtual operations keep this order; other layers depend on it.
    virtual ~PictureProperties() = default;
    virtual void setHasAlpha(bool value);
    virtual void setFramesSideBySide(bool value);
    virtual void setFrameLayout(int layout);
    virtual void setFrameCount(int count);
    virtual void setTopBottomSlicing(bool value);
    virtual void setLeftRightSlicing(bool value);
    virtual void setMarginTop(int value);
    virtual void setMarginBottom(int value);
    virtual void setMarginLeft(int value);
    virtual void setMarginRight(int value);
    // Leaves the properties unchanged when the stream falls short.
    virtual bool read(GP::Stream& stream);
    virtual bool write(GP::Stream& stream);
    virtual void propertiesChanged() {}

    bool hasAlpha() const { return m_hasAlpha != 0; }
    std::int32_t frameLayout() const { return m_frameLayout; }
    bool framesSideBySide() const { return m_frameLayout != kFramesStacked; }
    std::int32_t frameCount() const { return m_frameCount; }
    std::int32_t sliceFlags() const { return m_sliceFlags; }
    std::int32_t marginTop() const { return m_marginTop; }
    std::int32_t marginBottom() const { return m_marginBottom; }
    std::int32_t marginLeft() const { return m_marginLeft; }
    std::int32_t marginRight() const { return m_marginRight; }

protected:
    // Without the change notification: for copies and decoders.
    void assignProperties(const PictureProperties& other) { *this = other; }

private:
    std::uint8_t m_hasAlpha = 0;
    std::int32_t m_frameLayout = kFramesStacked;
    std::int32_t m_frameCount = 0;
    std::int32_t m_sliceFlags = 0;
    std::int32_t m_marginTop = 0;
    std::int32_t m_marginBottom = 0;
    std::int32_t m_marginLeft = 0;
    std::int32_t m_marginRight = 0;
};

} // namespace VQ::UIA
