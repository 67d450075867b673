// A DLL that stands for one planted beside the installer: copied under the
// name of a Windows DLL (version.dll, wininet.dll...), it writes
// "<its file name>.loaded" into the folder named by VYN_PLANTED_DLL_MARKERS
// when a process loads it. It exports nothing: a process that binds to it
// at start gets no working function from it, but the marker is written
// either way.
#include <windows.h>

// Appends |text| at |*at| within |end| (kernel32 only: this DLL binds no
// other DLL, so loading it tells nothing but its own load).
static void Append(wchar_t** at, const wchar_t* end, const wchar_t* text) {
  while (*text && *at + 1 < end) *(*at)++ = *text++;
  **at = L'\0';
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t folder[MAX_PATH], module[MAX_PATH], marker[2 * MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"VYN_PLANTED_DLL_MARKERS", folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  DWORD m = GetModuleFileNameW(instance, module, MAX_PATH);
  if (m == 0 || m >= MAX_PATH) return TRUE;
  const wchar_t* name = module;
  for (const wchar_t* p = module; *p; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  wchar_t* at = marker;
  const wchar_t* end = marker + sizeof(marker) / sizeof(marker[0]);
  Append(&at, end, folder);
  Append(&at, end, L"\\");
  Append(&at, end, name);
  Append(&at, end, L".loaded");
  HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
