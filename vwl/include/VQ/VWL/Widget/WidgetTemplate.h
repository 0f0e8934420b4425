#pragma once
// Between Widget and each kind: the kind's type name and its construction.
#include "VQ/VWL/Widget/Widget.h"

#include <memory>

namespace VQ::VWL {

template <class T>
class WidgetTemplate : public Widget {
public:
    template <class... Args>
    static std::shared_ptr<T> create(Args&&... args)
    {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    InternedName typeName() const override
    {
        static const InternedName name(T::kTypeName);
        return name;
    }
};

} // namespace VQ::VWL
