#pragma once
// Windows whose native window is gone wait here until no handler of theirs
// runs; the event loop sweeps after every message. A front window created
// with deleteOnDestroy is handed over here and deleted with its
// implementation.
#include <memory>
#include <utility>

namespace VQ::UIA {
class WindowBase;
}

namespace VQ::UIA::DETAIL {

class WindowImpl;

void retireWindowImpl(std::unique_ptr<WindowImpl> impl);
// Deletes every retired implementation whose busy count is 0, and its front
// when the front was handed over.
void sweepRetiredWindows();
bool retiredWindowsPending();

// Destroys the native windows of every adopted front and deletes them; the
// framework does this when it exits.
void destroyAdoptedWindows();

void adoptWindow(std::unique_ptr<WindowBase> window);
// Hands an adopted front back to be deleted; nothing if it was not adopted.
std::unique_ptr<WindowBase> releaseAdoptedWindow(WindowBase* window);

} // namespace VQ::UIA::DETAIL

namespace VQ::UIA {

// The framework owns the window from now on and deletes it after its native
// window is destroyed (deleteOnDestroy); returns it for further set-up.
template <class W>
W* keepUntilDestroyed(std::unique_ptr<W> window)
{
    W* raw = window.get();
    DETAIL::adoptWindow(std::move(window));
    return raw;
}

} // namespace VQ::UIA
