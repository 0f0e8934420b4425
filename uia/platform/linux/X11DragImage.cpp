/*
 * Shows a drag image in an override-redirect window that follows the pointer, offset by the
 * image's hot spot. When a compositing manager owns its selection and the picture has alpha, the
 * image goes to a 32-bit visual with premultiplied pixels. Otherwise it uses the default visual
 * with a shape mask that cuts out the colour key and mostly clear pixels. Either way the pixels
 * become the window's background pixmap, and an empty input shape lets pointer events fall to the
 * window below. The one live image window is kept in a file-level variable so that callers can
 * recognise and skip it.
 */
#include "X11DragImage.h"

#include "X11Connection.h"

#include "VQ/UIA/Picture/Picture.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace VQ::UIA::DETAIL {
namespace {

// Pixels of this RGB are cut out of the shape in the colour-key path, whatever their alpha.
constexpr std::uint32_t kColourKey = 0xC0C0C0;
Window g_imageWindow = None;

// Scales each channel by alpha, rounded to nearest. Example: 0x80FF0000 has a=128 and red
// (255*128+127)/255 = 128, giving 0x80800000.
std::uint32_t premultiplied(std::uint32_t argb)
{
    const std::uint32_t a = argb >> 24;
    const auto scale = [&](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scale((argb >> 16) & 0xFF) << 16 | scale((argb >> 8) & 0xFF) << 8 | scale(argb & 0xFF);
}

} // namespace

X11DragImage::X11DragImage(X11Connection& connection, const std::optional<tDragImage>& image, void (*onMoved)())
    : m_connection(connection), m_onMoved(onMoved)
{
    // Without a picture or pixels no window is made; m_window stays None and moveTo() does
    // nothing.
    if (!image || !image->picture || !image->picture->pixels())
        return;
    const Picture& picture = *image->picture;
    int width = picture.width();
    int height = picture.height();
    // One frame of a strip.
    if (picture.frameCount() > 1) {
        // Only the first frame is shown, since rows are read from x 0 and y 0. Example: a 96x32
        // strip of 3 frames side by side gives a 32x32 image.
        if (picture.framesSideBySide())
            width /= picture.frameCount();
        else
            height /= picture.frameCount();
    }
    // Integer division reaches 0 when there are more frames than pixels along the strip.
    if (width <= 0 || height <= 0)
        return;
    m_hotSpot = image->hotSpot;
    // Alpha shows only where a compositing manager blends it; without one
    // the clear pixels are cut out instead.
    const std::string manager = "_NET_WM_CM_S" + std::to_string(DefaultScreen(connection.display()));
    const bool composited = XGetSelectionOwner(connection.display(), connection.atom(manager.c_str())) != None;
    // Falls back to the colour key when the 32-bit visual is missing or its window cannot be
    // created.
    const bool made = (picture.hasAlpha() && composited && createWithAlpha(picture, width, height)) ||
                      createWithColourKey(picture, width, height);
    if (!made)
        return;
    // Input passes through to the window below, which is the drop target.
    XShapeCombineRectangles(connection.display(), m_window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    g_imageWindow = m_window;
}

// The global is cleared only when this object actually made a window.
X11DragImage::~X11DragImage()
{
    if (m_window != None) {
        XDestroyWindow(m_connection.display(), m_window);
        g_imageWindow = None;
    }
    if (m_colormap != None)
        XFreeColormap(m_connection.display(), m_colormap);
    XFlush(m_connection.display());
}

bool X11DragImage::isImageWindow(Window window) { return window != None && window == g_imageWindow; }

bool X11DragImage::createWithAlpha(const Picture& picture, int width, int height)
{
    Display* display = m_connection.display();
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &info))
        return false;
    // A 32-bit visual differs from the root's, so the window needs its own colormap and border
    // pixel, or XCreateWindow fails with BadMatch.
    m_colormap = XCreateColormap(display, DefaultRootWindow(display), info.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.colormap = m_colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    // Created far off screen; the first moveTo() places it.
    m_window = XCreateWindow(display, DefaultRootWindow(display), -10000, -10000, unsigned(width), unsigned(height),
                             0, 32, InputOutput, info.visual,
                             CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    if (m_window == None)
        return false;
    XMapRaised(display, m_window);
    put(info.visual, 32, picture, width, height, true);
    return true;
}

bool X11DragImage::createWithColourKey(const Picture& picture, int width, int height)
{
    Display* display = m_connection.display();
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return false;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    m_window = XCreateWindow(display, DefaultRootWindow(display), -10000, -10000, unsigned(width), unsigned(height),
                             0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    if (m_window == None)
        return false;
    // The bounding shape: every pixel but the colour key (and fully clear ones).
    const int stride = (width + 7) / 8;
    std::vector<char> bits(std::size_t(stride) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.row(y)[x];
            // A pixel stays when it is not the key and its alpha is at least half.
            if ((pixel & 0xFFFFFF) != kColourKey && (pixel >> 24) >= 0x80)
                bits[std::size_t(y) * stride + x / 8] |= char(1 << (x % 8));
        }
    Pixmap mask = XCreateBitmapFromData(display, m_window, bits.data(), unsigned(width), unsigned(height));
    XShapeCombineMask(display, m_window, ShapeBounding, 0, 0, mask, ShapeSet);
    XFreePixmap(display, mask);
    XMapRaised(display, m_window);
    put(DefaultVisual(display, DefaultScreen(display)), DefaultDepth(display, DefaultScreen(display)), picture, width,
        height, false);
    return true;
}

void X11DragImage::put(Visual* visual, int depth, const Picture& picture, int width, int height, bool premultiply)
{
    Display* display = m_connection.display();
    // XDestroyImage frees the buffer with free().
    auto* buffer = static_cast<std::uint32_t*>(std::malloc(std::size_t(width) * std::size_t(height) * 4));
    if (!buffer)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.row(y)[x];
            // Without premultiplying, alpha is forced opaque, because the shape mask has already
            // removed the clear pixels.
            buffer[std::size_t(y) * width + x] = premultiply ? premultiplied(pixel) : (pixel | 0xFF000000u);
        }
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(buffer),
                                 unsigned(width), unsigned(height), 32, 0);
    if (!image) {
        std::free(buffer);
        return;
    }
    // As the window's background the server repaints it on every exposure.
    Pixmap pixmap = XCreatePixmap(display, m_window, unsigned(width), unsigned(height), unsigned(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    // This also frees the buffer, so the buffer must not be freed again here.
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, m_window, pixmap);
    // The window keeps its background after the pixmap is freed.
    XFreePixmap(display, pixmap);
    XClearWindow(display, m_window);
    XFlush(display);
}

void X11DragImage::moveTo(int x, int y)
{
    // Repeated positions send nothing to the server.
    if (m_window == None || (x == m_lastX && y == m_lastY))
        return;
    m_lastX = x;
    m_lastY = y;
    // Example: a pointer at (200,150) with hot spot (16,16) puts the window's corner at (184,134).
    XMoveWindow(m_connection.display(), m_window, x - m_hotSpot.x, y - m_hotSpot.y);
    XRaiseWindow(m_connection.display(), m_window);
    XFlush(m_connection.display());
    // Our windows cannot see their exposures while the drag loop runs.
    if (m_onMoved)
        m_onMoved();
}

} // namespace VQ::UIA::DETAIL
