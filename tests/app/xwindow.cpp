// Small X11 helper for the start-up test, doing what a window manager would:
//   xwindow hints <window>   prints the size hints and the Motif functions
//   xwindow close <window>   asks the window to close (WM_DELETE_WINDOW),
//                            as the title bar's close button does

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success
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
        std::printf("RESIZE=%d\nMINIMIZE=%d\nMAXIMIZE=%d\nCLOSE=%d\n", has(1L << 1) ? 1 : 0,
                    has(1L << 3) ? 1 : 0, has(1L << 4) ? 1 : 0, has(1L << 5) ? 1 : 0);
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

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s hints|close <window>\n", argv[0]);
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
    XCloseDisplay(display);
    return result;
}
