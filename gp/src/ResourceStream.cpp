#include "VQ/GP/ResourceStream.h"

#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/ResourceRegistry.h"

#include <cstdio>
#include <exception>
#include <string>

namespace VQ::GP {

namespace {

// Longer names are not resource names; they are not looked up, and only
// their beginning is quoted in the message.
constexpr std::size_t kMaxNameLength = 4096;
constexpr std::size_t kQuotedLength = 256;

bool usable(std::string_view text)
{
    return !text.empty() && text.size() <= kMaxNameLength;
}

void reportUnresolved(std::string_view name)
{
    std::string line = "cannot resolve resource: ";
    if (name.size() > kMaxNameLength)
        line.append(name.substr(0, kQuotedLength)).append("...");
    else
        line.append(name);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

bool ResourceStream::open(std::string_view name, std::string_view typeName)
{
    m_resourceStorage.reset(nullptr);
    try {
        if (usable(name) && usable(typeName)) {
            if (const auto bytes = ResourceRegistry::instance().find(typeName, name))
                return openBytes(bytes->data(), bytes->size());
        }
        reportUnresolved(name);
    } catch (const std::exception&) {
        // Out of memory while looking up or reporting: the resource is not available.
    }
    return false;
}

bool ResourceStream::open(std::uint32_t id, std::string_view typeName)
{
    m_resourceStorage.reset(nullptr);
    try {
        if (usable(typeName)) {
            if (const auto bytes = ResourceRegistry::instance().find(typeName, id))
                return openBytes(bytes->data(), bytes->size());
        }
        reportUnresolved(std::string(typeName.substr(0, kQuotedLength)) + " " + std::to_string(id));
    } catch (const std::exception&) {
        // As above.
    }
    return false;
}

bool ResourceStream::openBytes(const void* data, std::uint64_t size)
{
    auto inner = std::make_unique<MemoryStorage>();
    if (!inner->openReadOnly(data, size))
        return false;
    m_resourceStorage.reset(std::move(inner));
    return true;
}

} // namespace VQ::GP
