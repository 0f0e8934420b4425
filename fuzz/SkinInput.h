#pragma once
// What the skin fuzz targets share: the widget library started once over the
// program's resources, the input read as a skin's stylesheet, and a check
// that stops the run where a property of the library does not hold.
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleSet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace VQ::VWL::Fuzz {

inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline std::shared_ptr<StyleSet> styleSetFromInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        registerEmbeddedResources();
        initWidgetLibrary();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto set = std::make_shared<StyleSet>("fuzz");
    set->loadString(text.c_str());
    return set;
}

} // namespace VQ::VWL::Fuzz
