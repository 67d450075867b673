#include "vynpack/instance_lock.h"

#include <windows.h>

namespace vynpack {

std::wstring InstanceMutexName(const std::wstring& window_class) {
  std::wstring name = L"Local\\VynPack.";
  // A backslash would name a namespace of its own.
  for (wchar_t c : window_class) name += c == L'\\' ? L'_' : c;
  return name;
}

InstanceLock::InstanceLock(const std::wstring& window_class) {
  mutex_.reset(::CreateMutexW(nullptr, FALSE, InstanceMutexName(window_class).c_str()));
  first_ = mutex_ && ::GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace vynpack
