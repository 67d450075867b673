#include "util/resource_file.h"

#include <windows.h>

#include "util/scoped_handle.h"

namespace util {

bool WriteResourceToFile(const wchar_t* path, const wchar_t* type, const wchar_t* name) {
  if (!path || !type || !name) return false;
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info = ::FindResourceW(module, name, type);
  if (!info) return false;
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return false;
  const DWORD size = ::SizeofResource(module, info);
  ScopedFileHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  // One write of the whole block; a short write is still a failed write.
  // (Resources of the running module stay mapped; there is nothing to free.)
  DWORD written = 0;
  return ::WriteFile(file.get(), data, size, &written, nullptr) && written == size;
}

}  // namespace util
