// CheckGLVersion.exe: tells the installer which OpenGL version the machine
// offers. Creates an OpenGL context on a hidden window and prints the
// context's version string, which begins with major.minor ("3.1 Mesa 22.3.6"),
// then a newline. Exit code 0 with a context; otherwise a reason on standard
// error and a non-zero code: 1 no window, 2 no pixel format, 3 no context,
// 4 no version string.
//
// Built for both word sizes from this one file; the installer carries both.
#include <windows.h>
#include <GL/gl.h>

#include <cstring>

namespace {

void WriteTo(DWORD which, const char* text) {
  HANDLE out = ::GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(out, text, DWORD(std::strlen(text)), &written, nullptr);
}

int Fail(int code, const char* reason) {
  WriteTo(STD_ERROR_HANDLE, reason);
  WriteTo(STD_ERROR_HANDLE, "\n");
  return code;
}

// The window, its device context and the GL context, released in reverse.
struct Probe {
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC context = nullptr;
  ~Probe() {
    if (context) {
      ::wglMakeCurrent(nullptr, nullptr);
      ::wglDeleteContext(context);
    }
    if (dc) ::ReleaseDC(window, dc);
    if (window) ::DestroyWindow(window);
  }
};

int Run() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW window_class = {};
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = ::DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"VynGLProbe";
  ::RegisterClassW(&window_class);

  Probe probe;
  // Never shown: the context only needs a window with a pixel format.
  probe.window = ::CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0,
                                   64, 64, nullptr, nullptr, instance, nullptr);
  if (!probe.window) return Fail(1, "no window");
  probe.dc = ::GetDC(probe.window);
  if (!probe.dc) return Fail(1, "no device context");

  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  int index = ::ChoosePixelFormat(probe.dc, &format);
  if (index == 0 || !::SetPixelFormat(probe.dc, index, &format))
    return Fail(2, "no OpenGL pixel format");

  probe.context = ::wglCreateContext(probe.dc);
  if (!probe.context || !::wglMakeCurrent(probe.dc, probe.context))
    return Fail(3, "no OpenGL context");

  const char* version = reinterpret_cast<const char*>(::glGetString(GL_VERSION));
  if (!version || !*version) return Fail(4, "no OpenGL version");
  WriteTo(STD_OUTPUT_HANDLE, version);
  WriteTo(STD_OUTPUT_HANDLE, "\n");
  return 0;
}

}  // namespace

int main() { return Run(); }
