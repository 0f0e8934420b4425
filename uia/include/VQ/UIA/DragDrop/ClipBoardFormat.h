#pragma once
// A clipboard or drag format: refers to its format id and holds the data it
// imports or exports. The medium is a byte block; the byte layouts are those
// the other side expects.
#include "VQ/UIA/DragDrop/ByteBlock.h"

#include <cstddef>
#include <cstdint>

namespace VQ::UIA {

class ClipBoardFormat {
public:
    explicit ClipBoardFormat(std::uint64_t formatId) : m_formatId(formatId) {}
    virtual ~ClipBoardFormat() = default;

    // Takes the data out of a block another party wrote; false when the
    // block cannot be read as this format.
    virtual bool importFrom(const ByteBlock& medium) = 0;
    // A fresh block of byteSize() bytes holding the data.
    virtual bool exportTo(ByteBlock& medium) const;
    virtual bool isFileList() const { return false; }
    virtual bool isInternal() const { return false; }
    virtual bool isRawData() const { return false; }
    virtual void onExported() {}
    virtual bool setFromBytes(const std::uint8_t* bytes, std::size_t byteCount) = 0;
    // Writes exactly byteSize() bytes.
    virtual void writeBytes(std::uint8_t* destination) const = 0;
    virtual std::size_t byteSize() const = 0;

    // A 16-bit clipboard format id, or an internal format id.
    std::uint64_t formatId() const { return m_formatId; }

private:
    std::uint64_t m_formatId;
};

// A format held as the bytes themselves.
class RawDataClipBoardFormat : public ClipBoardFormat {
public:
    using ClipBoardFormat::ClipBoardFormat;
    RawDataClipBoardFormat(std::uint64_t formatId, ByteBlock bytes)
        : ClipBoardFormat(formatId), m_bytes(std::move(bytes)) {}

    bool importFrom(const ByteBlock& medium) override;
    bool isRawData() const override { return true; }
    bool setFromBytes(const std::uint8_t* bytes, std::size_t byteCount) override;
    void writeBytes(std::uint8_t* destination) const override;
    std::size_t byteSize() const override { return m_bytes.size(); }

    const ByteBlock& bytes() const { return m_bytes; }

private:
    ByteBlock m_bytes;
};

} // namespace VQ::UIA
