#pragma once
// umockdev redirects sysfs, /dev, uevents and ioctls through a library that
// has to be preloaded into the process before it starts. A program that sets
// up a test bed in-process calls runUnderUmockdevPreload first thing in main:
// without the library it starts itself again, same arguments, under
// umockdev-wrapper (the same process: exec, not a child).
namespace VQ::UmockdevDevice {

// Whether umockdev's preload library is loaded into this process.
bool umockdevPreloaded();

// Returns only once the library is loaded; exits with 127 when the wrapper
// cannot be started or does not load it.
void runUnderUmockdevPreload(char** argv);

} // namespace VQ::UmockdevDevice
