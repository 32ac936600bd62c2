/* A program that does nothing but own one hidden window until it is ended.

   While any GUI process lives in a Wine prefix, the prefix's desktop process stays up; without
   one it quits a few seconds after the last window closes and the next GUI program pays for
   starting it again. The start-up bench runs this for its whole duration so that every measured
   run finds the desktop already there, as it would be on a real machine. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    (void)show;
    WNDCLASSA wc = {0};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "VaskBenchKeeper";
    if (!RegisterClassA(&wc))
        return 1;
    HWND window = CreateWindowA("VaskBenchKeeper", "", WS_OVERLAPPED, 0, 0, 1, 1, NULL, NULL,
                                instance, NULL);
    if (!window)
        return 1;
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
