// Small X11 helper for the start-up test, doing what a window manager would:
//   xwindow hints <window>   prints the size hints and the Motif functions
//   xwindow close <window>   asks the window to close (WM_DELETE_WINDOW),
//                            as the title bar's close button does
//   xwindow ping <window>    sends _NET_WM_PING and waits up to 1 s for the
//                            reply; prints the milliseconds it took
//   xwindow cover <window>   covers the window with another one, uncovers it
//                            and waits up to 1 s until it shows what it
//                            showed before

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>

namespace {

int PrintHints(Display* display, Window window)
{
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, &hints, &supplied)) {
        std::fprintf(stderr, "no WM_NORMAL_HINTS\n");
        return 1;
    }
    std::printf("MIN=%dx%d\n", (hints.flags & PMinSize) ? hints.min_width : -1,
                (hints.flags & PMinSize) ? hints.min_height : -1);
    std::printf("MAX=%dx%d\n", (hints.flags & PMaxSize) ? hints.max_width : -1,
                (hints.flags & PMaxSize) ? hints.max_height : -1);

    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count >= 2) {
        const long* values = reinterpret_cast<const long*>(data);
        const bool functionsGiven = values[0] & 1;
        const long functions = values[1];
        // MWM_FUNC_ALL (1) turns the list round: all functions except those named.
        auto has = [&](long bit) {
            if (!functionsGiven)
                return true;
            return (functions & 1) ? !(functions & bit) : (functions & bit) != 0;
        };
        std::printf("RESIZE=%d\nMINIMIZE=%d\nMAXIMIZE=%d\nCLOSE=%d\n", has(1L << 1) ? 1 : 0, has(1L << 3) ? 1 : 0,
                    has(1L << 4) ? 1 : 0, has(1L << 5) ? 1 : 0);
    } else {
        std::printf("MOTIF=none\n");
    }
    if (data)
        XFree(data);
    return 0;
}

int Close(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return 1;
    XFlush(display);
    return 0;
}

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Waits until the connection has input or the deadline passes.
bool WaitForInput(Display* display, Clock::time_point deadline)
{
    if (XPending(display) > 0)
        return true;
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(left)) > 0 && XPending(display) > 0;
}

// The window manager's liveness check: the client sends the message back to
// the root window (Qt with the structure-notify and substructure-redirect
// masks). Without a window manager we may listen there ourselves.
int Ping(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const long stamp = static_cast<long>(MillisecondsSince(Clock::time_point{}) & 0x7fffffff);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const Clock::time_point start = Clock::now();
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return 1;
    XFlush(display);

    const Clock::time_point deadline = start + std::chrono::seconds(1);
    while (WaitForInput(display, deadline)) {
        XEvent reply;
        XNextEvent(display, &reply);
        if (reply.type == ClientMessage && reply.xclient.message_type == protocols
            && static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp) {
            std::printf("%ld\n", MillisecondsSince(start));
            return 0;
        }
    }
    std::fprintf(stderr, "no reply to _NET_WM_PING within 1 s\n");
    return 1;
}

// What the screen shows where window is, as bytes that can be compared.
bool Snapshot(Display* display, Window window, std::vector<unsigned long>& pixels, int& x, int& y, unsigned& width,
              unsigned& height)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    Window child;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    width = static_cast<unsigned>(attributes.width);
    height = static_cast<unsigned>(attributes.height);
    XImage* image = XGetImage(display, attributes.root, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    pixels.clear();
    for (unsigned row = 0; row < height; ++row)
        for (unsigned column = 0; column < width; ++column)
            pixels.push_back(XGetPixel(image, static_cast<int>(column), static_cast<int>(row)));
    XDestroyImage(image);
    return true;
}

int Cover(Display* display, Window window)
{
    std::vector<unsigned long> before, now;
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    if (!Snapshot(display, window, before, x, y, width, height))
        return 1;

    // A plain magenta window on top, placed by us (no window manager involved).
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xff00ff;
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput(display, cover, ExposureMask);
    XMapRaised(display, cover);
    XEvent event;
    XWindowEvent(display, cover, ExposureMask, &event);  // mapped and painted
    XSync(display, False);
    int cx = 0, cy = 0;
    if (!Snapshot(display, cover, now, cx, cy, width, height) || now == before) {
        std::fprintf(stderr, "the cover did not show\n");
        return 1;
    }
    XDestroyWindow(display, cover);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(1);
    for (;;) {
        if (!Snapshot(display, window, now, x, y, width, height))
            return 1;
        if (now == before) {
            std::printf("%ld\n", MillisecondsSince(start));
            return 0;
        }
        if (Clock::now() >= deadline)
            break;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 20);  // between looks at the screen
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
        differing += now[i] != before[i];
    std::fprintf(stderr, "the window did not repaint within 1 s (%zu pixels differ)\n", differing);
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s hints|close|ping|cover <window>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    int result = 2;
    if (std::strcmp(argv[1], "hints") == 0)
        result = PrintHints(display, window);
    else if (std::strcmp(argv[1], "close") == 0)
        result = Close(display, window);
    else if (std::strcmp(argv[1], "ping") == 0)
        result = Ping(display, window);
    else if (std::strcmp(argv[1], "cover") == 0)
        result = Cover(display, window);
    XCloseDisplay(display);
    return result;
}
