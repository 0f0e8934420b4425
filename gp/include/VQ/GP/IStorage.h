#pragma once
// A positioned byte store with a sticky state: files, memory blocks and
// embedded resources are all read and written through this one interface.
#include <cstdint>

namespace VQ::GP {

class IStorage {
public:
    enum eMode : std::uint32_t { ModeRead = 1, ModeWrite = 2, ModeReadWrite = 3 };
    enum eState : std::uint32_t { StateClosed = 0, StateGood = 1, StateEnd = 2, StateFailed = 3 };
    enum eOrigin : std::uint32_t { OriginStart = 0, OriginCurrent = 1, OriginEnd = 2 };

    IStorage() = default;
    IStorage(const IStorage&) = delete;
    IStorage& operator=(const IStorage&) = delete;

    // The virtual operations keep this order; other layers depend on it.
    virtual ~IStorage() = default;
    virtual bool isOpen() const;
    // Both do nothing and return 0 unless the state is good or end.
    virtual std::uint64_t read(void* destination, std::uint64_t count) = 0;
    virtual std::uint64_t write(const void* source, std::uint64_t count) = 0;
    virtual std::int64_t tell() final;
    // The position, -1 when closed or not available.
    virtual std::int64_t doTell() = 0;
    virtual void seek(std::int32_t offset, std::uint32_t origin) final;
    // A relative seek does nothing while the state is failed.
    virtual void doSeek(std::int64_t offset, std::uint32_t origin) = 0;

    std::uint32_t mode() const { return m_mode; }
    std::uint32_t state() const { return m_state; }

protected:
    bool canTransfer() const { return m_state == StateGood || m_state == StateEnd; }

    std::uint32_t m_mode = 0;
    std::uint32_t m_state = StateClosed;
};

} // namespace VQ::GP
