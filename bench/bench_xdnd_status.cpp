// Time from XdndPosition to XdndStatus at one drop target, as a source sees
// it: enters the top-level window WINDOW (hex or decimal id) with text, sends
// COUNT positions (one at a time, each after the previous answer) wandering
// over the rectangle X Y W H, leaves, and prints the median and the 90th
// percentile in microseconds.
//   bench_xdnd_status WINDOW X Y W H [COUNT]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Every helper shares these: the connection and the 1 x 1 source window named in each message.
Display* g_display = nullptr;
Window g_source = None;

Atom atom(const char* name) { return XInternAtom(g_display, name, False); }

// data.l[0] always carries the source window. The event names the target even when it is delivered
// to a proxy window, as XDND expects.
void send(Window deliverTo, Window target, const char* type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(g_source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With NoEventMask the event goes to the client that created deliverTo. XFlush sends it now
    // rather than leaving it in Xlib's buffer, where the wait would add to the measured time.
    XSendEvent(g_display, deliverTo, False, NoEventMask, &event);
    XFlush(g_display);
}

bool awaitStatus()
{
    const Atom status = atom("XdndStatus");
    // This allows at most 200 rounds of a 10 ms poll, about two seconds. Any other events read
    // meanwhile are discarded.
    for (int rounds = 0; rounds < 200; ++rounds) {
        while (XPending(g_display)) {
            XEvent event;
            XNextEvent(g_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == status)
                return true;
        }
        pollfd descriptor{ConnectionNumber(g_display), POLLIN, 0};
        ::poll(&descriptor, 1, 10);
    }
    return false;
}

Window proxyOf(Window target)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window proxy = target;
    // XdndProxy holds one window id. Without it, or with any other count, messages go to the
    // target itself.
    if (XGetWindowProperty(g_display, target, atom("XdndProxy"), 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success && data) {
        if (count == 1)
            proxy = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    return proxy;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s WINDOW X Y W H [COUNT]\n", argv[0]);
        return 2;
    }
    // Base 0 accepts a 0x prefix for hex, or plain decimal.
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const int count = argc > 6 ? std::atoi(argv[6]) : 500;
    g_display = XOpenDisplay(nullptr);
    if (!g_display)
        return 1;
    g_source = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1, 1, 0, 0, 0);
    const Window deliverTo = proxyOf(target);
    // The top byte of l1 is the XDND version, 5. Bit 0 clear says the types fit in l2 to l4.
    send(deliverTo, target, "XdndEnter", 5L << 24, long(atom("UTF8_STRING")), long(atom("text/plain;charset=utf-8")),
         0);
    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        // Positions step 7 across and 13 down, wrapped by the rectangle size. With x = 10, w = 100
        // and i = 20, px = 10 + 140 % 100 = 50.
        const int px = x + (i * 7) % w, py = y + (i * 13) % h;
        const auto start = std::chrono::steady_clock::now();
        // The point is packed with x in the high 16 bits and y in the low 16.
        send(deliverTo, target, "XdndPosition", 0, (long(px) << 16) | py, CurrentTime, long(atom("XdndActionCopy")));
        if (!awaitStatus()) {
            std::fprintf(stderr, "no status after %d positions\n", i);
            return 1;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    send(deliverTo, target, "XdndLeave", 0, 0, 0, 0);
    std::sort(micros.begin(), micros.end());
    // After sorting, the median is element size / 2 and p90 is element size * 9 / 10, which are
    // elements 250 and 450 for the default 500.
    std::printf("positions %d  median %.0f us  p90 %.0f us\n", count, micros[micros.size() / 2],
                micros[micros.size() * 9 / 10]);
    XCloseDisplay(g_display);
    return 0;
}
