/*
 * Writes a minidump when an unhandled exception reaches the process. InstallCrashFilter must run
 * first: it fixes the dump path in static storage, resolves MiniDumpWriteDump ahead of time and
 * registers CrashFilter, which then only reads those two globals.
 */
#include "vynpack/crash_filter.h"

#include <dbghelp.h>

namespace vynpack {
namespace {

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                          PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION,
                                          PMINIDUMP_CALLBACK_INFORMATION);

// Fixed storage: the filter runs in a damaged process and allocates nothing.
wchar_t g_dump_path[MAX_PATH * 2] = {};
MiniDumpWriteDumpFn g_write_dump = nullptr;

}  // namespace

void InstallCrashFilter(const std::wstring& log_folder) {
  const std::wstring path = log_folder + L"\\installer_crash.dmp";
  // A path too long for the buffer leaves it empty, and CrashFilter then writes no file.
  if (path.size() < MAX_PATH * 2) wcscpy(g_dump_path, path.c_str());
  // By full path from the system folder: never a dbghelp.dll planted beside
  // the installer.
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  // A length of MAX_PATH or more means the folder did not fit, so none of the buffer is used.
  const std::wstring dll = std::wstring(system, length < MAX_PATH ? length : 0) + L"\\dbghelp.dll";
  // When loading or lookup fails the pointer stays null, and the filter creates the file without
  // writing a dump.
  if (HMODULE dbghelp = ::LoadLibraryW(dll.c_str()))
    g_write_dump = reinterpret_cast<MiniDumpWriteDumpFn>(
        reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  ::SetUnhandledExceptionFilter(&CrashFilter);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers) {
  // CREATE_ALWAYS replaces a dump left by an earlier crash.
  HANDLE file = g_dump_path[0] ? ::CreateFileW(g_dump_path, GENERIC_WRITE, FILE_SHARE_WRITE,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                               : INVALID_HANDLE_VALUE;
  if (file != INVALID_HANDLE_VALUE) {
    if (g_write_dump) {
      MINIDUMP_EXCEPTION_INFORMATION info = {};
      info.ThreadId = ::GetCurrentThreadId();
      info.ExceptionPointers = pointers;
      info.ClientPointers = FALSE;
      // ClientPointers FALSE because the exception pointers belong to this same process.
      g_write_dump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal, &info,
                   nullptr, nullptr);
    }
    ::CloseHandle(file);
  }
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_QUIT, 0, 0);
  // Lets the process end here instead of searching for further handlers.
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace vynpack
