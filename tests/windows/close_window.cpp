// Closes the one top-level window titled as given, as its close button does
// (WM_SYSCOMMAND SC_CLOSE), and no other window of its program: taskkill
// would close every one of them. Under Wine without a window manager there
// is no title bar to click.
//   close_window.exe <title>; exit 1 when no such window is there.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window)
        return 1;
    return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
}
