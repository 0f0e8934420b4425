/*
 * Holds two process-wide lists: retired window implementations that wait until busy() drops to
 * zero or below, and adopted fronts owned here and marked delete-on-destroy. sweepRetiredWindows
 * frees each ready implementation together with the adopted front it names, taking that front back
 * through releaseAdoptedWindow. destroyAdoptedWindows destroys every adopted front, sweeps, drops
 * the remaining fronts and sweeps again.
 */
#include "VQ/UIA/Window/WindowLifetime.h"

#include "VQ/UIA/Window/WindowBase.h"
#include "VQ/UIA/Window/WindowImpl.h"

#include <algorithm>
#include <vector>

namespace VQ::UIA::DETAIL {

namespace {

std::vector<std::unique_ptr<WindowImpl>> g_retired;
std::vector<std::unique_ptr<WindowBase>> g_adopted;

} // namespace

void retireWindowImpl(std::unique_ptr<WindowImpl> impl)
{
    if (impl)
        g_retired.push_back(std::move(impl));
}

void sweepRetiredWindows()
{
    // Deleting a front may retire further windows: take the ready ones out
    // first.
    std::vector<std::unique_ptr<WindowImpl>> ready;
    for (auto it = g_retired.begin(); it != g_retired.end();) {
        if ((*it)->busy() <= 0) {
            ready.push_back(std::move(*it));
            it = g_retired.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& impl : ready) {
        // A null front, or one not adopted, gives an empty pointer, so the reset below does
        // nothing.
        auto front = releaseAdoptedWindow(impl->frontToDelete());
        front.reset();
        impl.reset();
    }
}

bool retiredWindowsPending() { return !g_retired.empty(); }

void destroyAdoptedWindows()
{
    // Destroying one may adopt or destroy others: work on a snapshot.
    std::vector<WindowBase*> open;
    for (const auto& window : g_adopted)
        open.push_back(window.get());
    // Each window is destroyed only if it is still adopted, since an earlier destroy may have
    // released it.
    for (WindowBase* window : open)
        if (std::any_of(g_adopted.begin(), g_adopted.end(), [window](const auto& w) { return w.get() == window; }))
            window->destroy();
    sweepRetiredWindows();
    // Fronts that never had a native window.
    g_adopted.clear();
    // Clearing the fronts may retire more implementations, which this second sweep frees.
    sweepRetiredWindows();
}

void adoptWindow(std::unique_ptr<WindowBase> window)
{
    if (!window)
        return;
    window->setDeleteOnDestroy(true);
    g_adopted.push_back(std::move(window));
}

std::unique_ptr<WindowBase> releaseAdoptedWindow(WindowBase* window)
{
    if (!window)
        return nullptr;
    auto it = std::find_if(g_adopted.begin(), g_adopted.end(),
                           [window](const auto& adopted) { return adopted.get() == window; });
    if (it == g_adopted.end())
        return nullptr;
    auto owned = std::move(*it);
    g_adopted.erase(it);
    return owned;
}

} // namespace VQ::UIA::DETAIL
