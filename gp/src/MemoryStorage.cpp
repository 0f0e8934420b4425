/*
 * Implements IStorage over a byte block in one of three setups. It can wrap a caller's writable
 * block, wrap a caller's read-only block, or own a block that may grow. Each open first closes, so
 * an earlier owned block is released. read and write move one shared position. m_size is the
 * logical length and m_capacity the usable block size. Only an owned block with a growth step or a
 * factor above 1 grows, through grow and grownCapacity.
 */
#include "VQ/GP/MemoryStorage.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace VQ::GP {

namespace {

// Larger blocks cannot be addressed as one array.
constexpr std::uint64_t MaxOwnedSize = std::numeric_limits<std::ptrdiff_t>::max();

bool validMode(std::uint32_t mode)
{
    return mode >= IStorage::ModeRead && mode <= IStorage::ModeReadWrite;
}

// A zero count never reaches memcpy, so null pointers paired with zero sizes are tolerated.
void copyBytes(void* destination, const void* source, std::uint64_t count)
{
    if (count != 0)
        std::memcpy(destination, source, static_cast<std::size_t>(count));
}

} // namespace

MemoryStorage::~MemoryStorage() = default;

// The block belongs to the caller. Capacity equals size and canGrow needs an owned block, so
// writes can never pass the original size.
bool MemoryStorage::openBlock(void* data, std::uint64_t size, std::uint32_t mode)
{
    close();
    if (!validMode(mode) || (!data && size != 0))
        return false;
    m_readData = static_cast<const std::uint8_t*>(data);
    m_writeData = static_cast<std::uint8_t*>(data);
    m_size = m_capacity = size;
    m_mode = mode;
    m_state = StateGood;
    return true;
}

bool MemoryStorage::openReadOnly(const void* data, std::uint64_t size)
{
    close();
    // m_writeData stays null, which makes every write fail.
    if (!data && size != 0)
        return false;
    m_readData = static_cast<const std::uint8_t*>(data);
    m_size = m_capacity = size;
    m_mode = ModeRead;
    m_state = StateGood;
    return true;
}

bool MemoryStorage::openOwned(std::uint64_t size, std::uint64_t growthStep, float growthFactor)
{
    close();
    if (size > MaxOwnedSize)
        return false;
    // At least one byte is allocated, so a zero size still yields a non-null, zero-filled block.
    m_ownedBlock.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size ? size : 1)]());
    if (!m_ownedBlock)
        return false;
    m_readData = m_writeData = m_ownedBlock.get();
    m_size = m_capacity = size;
    m_growthStep = growthStep;
    m_growthFactor = growthFactor;
    m_mode = ModeReadWrite;
    m_state = StateGood;
    return true;
}

void MemoryStorage::close()
{
    m_ownedBlock.reset();
    m_readData = nullptr;
    m_writeData = nullptr;
    m_size = m_capacity = 0;
    m_growthStep = 0;
    m_growthFactor = 0.0f;
    m_position = 0;
    m_mode = 0;
    m_state = StateClosed;
}

std::uint64_t MemoryStorage::read(void* destination, std::uint64_t count)
{
    if (!canTransfer())
        return 0;
    if (!(m_mode & ModeRead) || (!destination && count != 0)) {
        m_state = StateFailed;
        return 0;
    }
    // A worked case: size 10, position 8, read 5. Two bytes are copied and the state becomes
    // Failed. Reading exactly 2 instead leaves the state at End.
    const std::uint64_t left = m_size - m_position;
    const std::uint64_t copied = count < left ? count : left;
    copyBytes(destination, m_readData + m_position, copied);
    m_position += copied;
    if (copied < count)
        m_state = StateFailed;
    else
        m_state = m_position == m_size ? StateEnd : StateGood;
    return copied;
}

std::uint64_t MemoryStorage::write(const void* source, std::uint64_t count)
{
    if (!canTransfer())
        return 0;
    if (!(m_mode & ModeWrite) || !m_writeData || (!source && count != 0)) {
        m_state = StateFailed;
        return 0;
    }
    const std::uint64_t room = m_capacity - m_position;
    // Growth is tried only when the write would overflow and the final position stays within
    // MaxOwnedSize. If growth fails, only what fits is written and the state becomes Failed.
    if (count > room && canGrow() && count <= MaxOwnedSize - m_position)
        grow(m_position + count);
    const std::uint64_t fits = m_capacity - m_position;
    const std::uint64_t written = count < fits ? count : fits;
    copyBytes(m_writeData + m_position, source, written);
    m_position += written;
    // The size extends only when writing passes the old end, so overwriting inside the data keeps
    // the length.
    if (m_position > m_size)
        m_size = m_position;
    m_state = written < count ? StateFailed : StateGood;
    return written;
}

std::int64_t MemoryStorage::doTell()
{
    if (m_state == StateClosed || m_position > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return -1;
    return static_cast<std::int64_t>(m_position);
}

void MemoryStorage::doSeek(std::int64_t offset, std::uint32_t origin)
{
    // An origin-current seek after a failure is ignored, as is any seek while closed.
    if (m_state == StateClosed || (origin == OriginCurrent && m_state == StateFailed))
        return;
    std::uint64_t base = 0;
    switch (origin) {
    case OriginStart:
        break;
    case OriginCurrent:
        base = m_position;
        break;
    case OriginEnd:
        base = m_size;
        break;
    default:
        return;
    }
    // base + offset in unsigned arithmetic; the range check rejects both
    // overflow and a target before the start.
    const std::uint64_t magnitude = offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
    // Targets stay within 0..m_size. For example, with size 10 and OriginEnd, offset -3 lands at
    // 7, while offset 1 gives 1 > 10 - 10 and fails.
    const bool inRange = offset < 0 ? magnitude <= base : magnitude <= m_size - base;
    if (!inRange) {
        m_state = StateFailed;
        return;
    }
    m_position = offset < 0 ? base - magnitude : base + magnitude;
    m_state = m_position == m_size ? StateEnd : StateGood;
}

bool MemoryStorage::canGrow() const
{
    return m_ownedBlock && (m_growthStep != 0 || m_growthFactor > 1.0f);
}

// Moves the data into a larger block; on failure the old block stays as it was.
bool MemoryStorage::grow(std::uint64_t needed)
{
    if (needed > MaxOwnedSize)
        return false;
    const std::uint64_t capacity = grownCapacity(needed);
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity)]());
    if (!block)
        return false;
    // Only the m_size bytes in use are copied; the rest of the new block stays zeroed.
    copyBytes(block.get(), m_ownedBlock.get(), m_size);
    m_ownedBlock = std::move(block);
    m_readData = m_writeData = m_ownedBlock.get();
    m_capacity = capacity;
    return true;
}

std::uint64_t MemoryStorage::grownCapacity(std::uint64_t needed) const
{
    if (m_growthStep != 0) {
        // The need is rounded up to a whole number of steps. For example, step 4096 and need 5000
        // give 2 steps, so the capacity becomes 8192.
        const std::uint64_t steps = needed / m_growthStep + (needed % m_growthStep != 0);
        // If the product would pass MaxOwnedSize, the exact need is used instead.
        if (steps > MaxOwnedSize / m_growthStep)
            return needed;
        return steps * m_growthStep;
    }
    // An empty block has nothing to multiply; it starts at what is needed.
    if (m_capacity == 0)
        return needed;
    // Repeated multiplication, counted in closed form so that a factor close
    // to 1 does not take millions of rounds; the estimate is then corrected
    // for rounding in either direction.
    const double factor = m_growthFactor;
    const auto after = [&](double rounds) { return double(m_capacity) * std::pow(factor, rounds); };
    // A worked case: capacity 100, factor 1.5, need 300. log(3)/log(1.5) ≈ 2.71 rounds up to 3.
    // after(2) = 225 is too small, so 3 rounds stay, giving 337.5, which is truncated to 337.
    double rounds = std::ceil(std::log(double(needed) / double(m_capacity)) / std::log(factor));
    // A non-positive or NaN estimate still gets one round of growth.
    if (!(rounds >= 1.0))
        rounds = 1.0;
    while (rounds > 1.0 && after(rounds - 1.0) >= double(needed))
        rounds -= 1.0;
    while (after(rounds) < double(needed))
        rounds += 1.0;
    const double capacity = after(rounds);
    if (!(capacity < double(MaxOwnedSize)))
        return needed;
    const auto result = static_cast<std::uint64_t>(capacity);
    return result < needed ? needed : result;
}

} // namespace VQ::GP
