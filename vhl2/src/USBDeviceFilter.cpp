/*
 * Resolves a filter's interface GUID text by trying a named token first and only then parsing it
 * as a GUID; the output is left untouched on failure.
 */
#include "VQ/VHL2/USBDeviceFilter.h"

#include "VQ/VHL2/GuidText.h"
#include "VQ/VHL2/GuidTokens.h"

namespace VQ::VHL2 {

static_assert(sizeof(FixedString<40>) == 40 && sizeof(FixedString<56>) == 56);

bool USBDeviceFilter::resolveInterfaceGuid(GP::Guid& guid) const
{
    auto resolved = GuidTokens::classOf(guidText);
    if (!resolved)
        resolved = GuidText::parse(guidText.view());
    if (!resolved)
        return false;
    guid = *resolved;
    return true;
}

} // namespace VQ::VHL2
