/*
 * Holds a USBDeviceFactory's callbacks and started flag, and forwards enumeration, watching and
 * the known-path map to its platform implementation, which calls the arrival and removal
 * callbacks.
 */
#include "VQ/VHL2/USBDeviceFactory.h"

#include "src/USBDeviceFactoryOSImpl.h"

#include <utility>

namespace VQ::VHL2 {

USBDeviceFactory::USBDeviceFactory()
    : m_impl(std::make_unique<OSImpl>(*this))
{
}

// Stopping here clears the known paths and ends any watching before the members go.
USBDeviceFactory::~USBDeviceFactory()
{
    stop();
}

void USBDeviceFactory::setCallbacks(tCallback arrival, tCallback removal)
{
    m_arrival = std::move(arrival);
    m_removal = std::move(removal);
}

bool USBDeviceFactory::start(const USBDeviceFilter& filter, bool watch)
{
    m_started = m_impl->start(filter, watch);
    return m_started;
}

void USBDeviceFactory::stop()
{
    m_started = false;
    m_impl->stop();
}

const std::map<std::string, bool>& USBDeviceFactory::knownPaths() const
{
    return m_impl->knownPaths();
}

bool USBDeviceFactory::checkIdentity() const
{
    return m_impl->checkIdentity();
}

} // namespace VQ::VHL2
