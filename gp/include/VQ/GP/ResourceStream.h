#pragma once
// A stream over a resource embedded in the program (on this platform: an
// entry of the process-wide resource registry), read in place.
#include "VQ/GP/ResourceStorage.h"
#include "VQ/GP/Stream.h"

#include <cstdint>
#include <string_view>

namespace VQ::GP {

class ResourceStream : public Stream {
public:
    ResourceStream() : Stream(&m_resourceStorage) {}

    // Types and names match without regard to case. A resource that cannot
    // be found is reported on standard error and leaves the stream closed.
    bool open(std::string_view name, std::string_view typeName);
    bool open(std::uint32_t id, std::string_view typeName);

    ResourceStorage& resourceStorage() { return m_resourceStorage; }

private:
    bool openBytes(const void* data, std::uint64_t size);

    ResourceStorage m_resourceStorage;
};

} // namespace VQ::GP
