#pragma once
// The in-process objects a drag or the clipboard may refer to by address.
// An object is registered for as long as a Registration lives; a lookup
// answers only for a live registration of the asked-for type.
#include <cstdint>
#include <typeindex>
#include <typeinfo>

namespace VQ::UIA::InternalObjects {

class Registration {
public:
    Registration() = default;
    Registration(const void* object, std::type_index type);
    ~Registration();
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    void release();
    const void* m_object = nullptr;
};

template <typename T>
Registration registerObject(const T* object)
{
    return Registration(object, std::type_index(typeid(T)));
}

// The registered object at that address with that type; null otherwise.
const void* find(std::uintptr_t address, std::type_index type);

template <typename T>
T* find(std::uintptr_t address)
{
    return static_cast<T*>(const_cast<void*>(find(address, std::type_index(typeid(T)))));
}

} // namespace VQ::UIA::InternalObjects
