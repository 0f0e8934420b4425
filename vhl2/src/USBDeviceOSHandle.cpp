#include "VQ/VHL2/USBDeviceOSHandle.h"

#include <algorithm>
#include <utility>

namespace VQ::VHL2 {

namespace {

// ASCII only: the locale must not change what a path is.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

USBDeviceOSHandle::USBDeviceOSHandle(std::string path)
    : m_path(std::move(path))
{
    std::transform(m_path.begin(), m_path.end(), m_path.begin(), lowerAscii);
}

} // namespace VQ::VHL2
