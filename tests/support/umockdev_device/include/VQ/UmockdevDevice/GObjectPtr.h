#pragma once
// Owners for the GLib and GObject resources the umockdev attachment holds, so
// that every reference it takes is given back exactly once.
#include <glib-object.h>

#include <memory>

namespace VQ::UmockdevDevice {

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// A reference of our own to an object somebody else owns.
template <typename T>
GObjectPtr<T> shareObject(T* object)
{
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Takes an attached source off its context for good.
struct GSourceDestroy {
    void operator()(GSource* source) const
    {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
using GSourcePtr = std::unique_ptr<GSource, GSourceDestroy>;

} // namespace VQ::UmockdevDevice
