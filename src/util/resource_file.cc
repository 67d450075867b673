/*
 * Finds a resource in a module's resource table and either hands back its mapped bytes or writes
 * them, raw or LZMA-unpacked, to a file. Every public function goes through FindResourceBytes, and
 * a null module means the running executable, resolved with GetModuleHandleW(nullptr).
 */
#include "util/resource_file.h"

#include <cstdint>
#include <string>

#include "util/lzma_file.h"
#include "util/scoped_handle.h"

namespace util {
namespace {

bool FindResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name,
                       const void** data, DWORD* size) {
  // FindResourceW takes the name before the type, the reverse of this function's parameter order.
  HRSRC info = ::FindResourceW(module, name, type);
  if (!info) return false;
  HGLOBAL loaded = ::LoadResource(module, info);
  *data = loaded ? ::LockResource(loaded) : nullptr;
  *size = ::SizeofResource(module, info);
  // Success rests on the locked pointer alone; |size| is filled in even when loading failed.
  return *data != nullptr;
}

// One write of the whole block; a short write is still a failed write.
bool WriteWholeFile(const wchar_t* path, const void* data, DWORD size) {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 makes the open fail while another
  // process holds the file.
  ScopedFileHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), data, size, &written, nullptr) && written == size;
}

}  // namespace

bool LockResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name,
                       const void** data, DWORD* size) {
  if (!type || !name || !data || !size) return false;
  if (!module) module = ::GetModuleHandleW(nullptr);
  return FindResourceBytes(module, type, name, data, size);
}

bool UnpackResource(HMODULE module, const wchar_t* type, const wchar_t* name, std::string* bytes) {
  const void* data = nullptr;
  DWORD size = 0;
  if (!LockResourceBytes(module, type, name, &data, &size)) return false;
  return UnpackLzmaFile(static_cast<const uint8_t*>(data), size, bytes);
}

bool WriteResourceToFile(const wchar_t* path, const wchar_t* type, const wchar_t* name,
                         HMODULE module) {
  if (!path || !type || !name) return false;
  if (!module) module = ::GetModuleHandleW(nullptr);
  const void* data = nullptr;
  DWORD size = 0;
  if (!FindResourceBytes(module, type, name, &data, &size)) return false;
  return WriteWholeFile(path, data, size);
}

bool WritePackedResourceToFile(const wchar_t* path, const wchar_t* type, const wchar_t* name,
                               HMODULE module) {
  if (!path || !type || !name) return false;
  if (!module) module = ::GetModuleHandleW(nullptr);
  const void* data = nullptr;
  DWORD size = 0;
  if (!FindResourceBytes(module, type, name, &data, &size)) return false;
  std::string unpacked;
  // Unpacking happens before the file is opened, so a resource that does not unpack leaves no file
  // behind.
  if (!UnpackLzmaFile(static_cast<const uint8_t*>(data), size, &unpacked)) return false;
  return WriteWholeFile(path, unpacked.data(), static_cast<DWORD>(unpacked.size()));
}

}  // namespace util
