// RAII owners for the Win32 handles the installer holds. Every handle lives in
// one of these; nothing pairs Create/Close by hand.
//
// ScopedGeneric<Traits> owns one value of Traits::Type and releases it with
// Traits::Free unless it equals Traits::Invalid(). Move-only.
#ifndef VYN_UTIL_SCOPED_HANDLE_H_
#define VYN_UTIL_SCOPED_HANDLE_H_

#include <windows.h>

#include <utility>

namespace util {

template <typename Traits>
class ScopedGeneric {
 public:
  using Type = typename Traits::Type;

  ScopedGeneric() = default;
  explicit ScopedGeneric(Type value) : value_(value) {}
  ScopedGeneric(ScopedGeneric&& other) noexcept : value_(other.release()) {}
  ScopedGeneric& operator=(ScopedGeneric&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ScopedGeneric(const ScopedGeneric&) = delete;
  ScopedGeneric& operator=(const ScopedGeneric&) = delete;
  ~ScopedGeneric() { reset(); }

  Type get() const { return value_; }
  bool is_valid() const { return value_ != Traits::Invalid(); }
  explicit operator bool() const { return is_valid(); }

  void reset(Type value = Traits::Invalid()) {
    if (value_ != Traits::Invalid()) Traits::Free(value_);
    value_ = value;
  }
  [[nodiscard]] Type release() { return std::exchange(value_, Traits::Invalid()); }
  // For out-parameters of APIs that create the handle; releases the old one.
  Type* receive() {
    reset();
    return &value_;
  }

 private:
  Type value_ = Traits::Invalid();
};

// Kernel handles whose "none" value is null (processes, threads, events...).
struct HandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static void Free(HANDLE h) { ::CloseHandle(h); }
};
// File handles, whose "none" value is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static void Free(HKEY k) { ::RegCloseKey(k); }
};
struct LocalMemTraits {
  using Type = HLOCAL;
  static HLOCAL Invalid() { return nullptr; }
  static void Free(HLOCAL p) { ::LocalFree(p); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static HMODULE Invalid() { return nullptr; }
  static void Free(HMODULE m) { ::FreeLibrary(m); }
};

using ScopedHandle = ScopedGeneric<HandleTraits>;
using ScopedFileHandle = ScopedGeneric<FileHandleTraits>;
using ScopedFindHandle = ScopedGeneric<FindHandleTraits>;
using ScopedRegKey = ScopedGeneric<RegKeyTraits>;
using ScopedLocalMem = ScopedGeneric<LocalMemTraits>;
using ScopedModule = ScopedGeneric<ModuleTraits>;

}  // namespace util

#endif  // VYN_UTIL_SCOPED_HANDLE_H_
