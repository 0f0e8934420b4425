/*
 * Keeps a process-wide map from object addresses to their types. An address carried as a plain
 * word can be turned back into a pointer only while a Registration for it exists, and only for the
 * same type. A Registration adds its address when built and removes it on destruction, release or
 * move-assignment; a moved-from Registration holds nothing.
 */
#include "VQ/UIA/DragDrop/InternalObjects.h"

#include <map>
#include <mutex>

namespace VQ::UIA::InternalObjects {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::uintptr_t, std::type_index> objects;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

Registration::Registration(const void* object, std::type_index type) : m_object(object)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering an address again replaces its type, and releasing any Registration of that
    // address removes the single entry.
    r.objects.insert_or_assign(reinterpret_cast<std::uintptr_t>(object), type);
}

Registration::~Registration() { release(); }

Registration::Registration(Registration&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }

Registration& Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        release();
        m_object = other.m_object;
        other.m_object = nullptr;
    }
    return *this;
}

void Registration::release()
{
    if (!m_object)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects.erase(reinterpret_cast<std::uintptr_t>(m_object));
    m_object = nullptr;
}

const void* find(std::uintptr_t address, std::type_index type)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.objects.find(address);
    // An unknown address and a type mismatch both give null.
    if (found == r.objects.end() || found->second != type)
        return nullptr;
    return reinterpret_cast<const void*>(address);
}

} // namespace VQ::UIA::InternalObjects
