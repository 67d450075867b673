/* The control of the planted-DLL test: a program that loads each DLL named
 * on its command line by its bare name, as a delay-loaded import does, and
 * prints "loaded NAME" or "not loaded NAME". With "--restrict" first it
 * limits the search to the system folder beforehand, as VynPack.exe does
 * at its start; without, nothing limits it, so a DLL planted beside it is
 * found first. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  if (argc > 1 && wcscmp(argv[1], L"--restrict") == 0) {
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    SetDefaultDllDirectoriesFn set_default = (SetDefaultDllDirectoriesFn)(void*)GetProcAddress(
        GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) return 2;
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    HMODULE module = LoadLibraryW(argv[i]);
    printf("%s %ls\n", module ? "loaded" : "not loaded", argv[i]);
  }
  return 0;
}
