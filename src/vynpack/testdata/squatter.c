// A program of the user that takes the installer's single-instance names
// before any installer runs, as any program of the same session can:
//   squatter MUTEX CLASS NAME MARKER
// holds (owns) the mutex MUTEX unless it is "-", and makes a message-only
// window of class CLASS named NAME with MARKER (hexadecimal) in its
// GWLP_USERDATA slot unless CLASS is "-". Then it waits, pumping messages,
// until it is ended. Exit 2: a name could not be taken.
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  if (wcscmp(argv[1], L"-") != 0) {
    HANDLE mutex = CreateMutexW(NULL, TRUE, argv[1]);
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 2;
  }
  if (wcscmp(argv[2], L"-") != 0) {
    WNDCLASSEXW wc = {0};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = argv[2];
    if (!RegisterClassExW(&wc)) return 2;
    HWND window = CreateWindowExW(0, argv[2], argv[3], WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                  GetModuleHandleW(NULL), NULL);
    if (!window) return 2;
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)wcstoul(argv[4], NULL, 16));
  }
  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
