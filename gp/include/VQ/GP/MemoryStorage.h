#pragma once
// A storage over a block of memory: either a caller's block that it does not
// own, or a block of its own that grows as it is written.
#include "VQ/GP/IStorage.h"

#include <cstdint>
#include <memory>

namespace VQ::GP {

class MemoryStorage : public IStorage {
public:
    MemoryStorage() = default;
    ~MemoryStorage() override;

    // The caller keeps the block alive and unchanged in size while it is open.
    bool openBlock(void* data, std::uint64_t size, std::uint32_t mode);
    bool openReadOnly(const void* data, std::uint64_t size);
    // An owned block of `size` zero bytes, readable and writable. Writes past
    // the end round the allocation up to the next multiple of `growthStep`,
    // or, without a step, multiply it by `growthFactor` until the data fits.
    // Without either the block does not grow.
    bool openOwned(std::uint64_t size, std::uint64_t growthStep = 0, float growthFactor = 2.0f);
    void close();

    // Reading past the end copies what is left and fails.
    std::uint64_t read(void* destination, std::uint64_t count) override;
    // Writing past a block that cannot grow keeps what fits and fails.
    std::uint64_t write(const void* source, std::uint64_t count) override;
    std::int64_t doTell() override;
    // The target must lie within 0..size; landing on the size gives the end state.
    void doSeek(std::int64_t offset, std::uint32_t origin) override;

    const std::uint8_t* data() const { return m_readData; }
    // The bytes that hold data: the block's size, or for an owned block the
    // extent written so far; the allocation behind it may be larger.
    std::uint64_t size() const { return m_size; }
    std::uint64_t capacity() const { return m_capacity; }
    bool ownsBlock() const { return m_ownedBlock != nullptr; }
    std::uint64_t growthStep() const { return m_growthStep; }
    float growthFactor() const { return m_growthFactor; }

private:
    bool canGrow() const;
    bool grow(std::uint64_t needed);
    std::uint64_t grownCapacity(std::uint64_t needed) const;

    std::unique_ptr<std::uint8_t[]> m_ownedBlock;
    const std::uint8_t* m_readData = nullptr;
    std::uint8_t* m_writeData = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_capacity = 0;
    std::uint64_t m_growthStep = 0;
    float m_growthFactor = 0.0f;
    std::uint64_t m_position = 0;
};

} // namespace VQ::GP
