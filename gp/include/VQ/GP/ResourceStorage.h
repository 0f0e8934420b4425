#pragma once
// The storage of an embedded resource: forwards to an inner storage it owns
// and mirrors that storage's state.
#include "VQ/GP/IStorage.h"

#include <memory>

namespace VQ::GP {

class ResourceStorage : public IStorage {
public:
    ResourceStorage() = default;
    ~ResourceStorage() override;

    // Takes over `inner` (which may be null: closed) and its mode and state.
    void reset(std::unique_ptr<IStorage> inner);

    bool isOpen() const override;
    std::uint64_t read(void* destination, std::uint64_t count) override;
    std::uint64_t write(const void* source, std::uint64_t count) override;
    std::int64_t doTell() override;
    void doSeek(std::int64_t offset, std::uint32_t origin) override;

    IStorage* inner() const { return m_inner.get(); }

private:
    void takeState();

    std::unique_ptr<IStorage> m_inner;
};

} // namespace VQ::GP
