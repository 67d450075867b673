// The installer's claim to run alone in this logon session. The window
// search of the single-instance check finds another installer only once its
// utility window exists, well after its start: two installers started at the
// same moment both passed it. A named mutex, created first thing, closes that
// gap; the window search stays for the bring-to-front message.
#ifndef VYN_VYNPACK_INSTANCE_LOCK_H_
#define VYN_VYNPACK_INSTANCE_LOCK_H_

#include <string>

#include "util/scoped_handle.h"

namespace vynpack {

// "Local\" (this session's namespace) plus a name made from the installer
// window class of the build settings, so that two products' installers do
// not exclude each other.
std::wstring InstanceMutexName(const std::wstring& window_class);

class InstanceLock {
 public:
  // Creates or opens the mutex of |window_class|. Only the process that
  // created it holds the claim; the handle (and with it the claim) lasts as
  // long as this object, or the process.
  explicit InstanceLock(const std::wstring& window_class);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another installer holds the claim, or when the mutex could
  // not be made at all (another user's object of that name in this session:
  // that is not a state to install in either).
  [[nodiscard]] bool first() const { return first_; }

 private:
  util::ScopedHandle mutex_;
  bool first_ = false;
};

}  // namespace vynpack

#endif  // VYN_VYNPACK_INSTANCE_LOCK_H_
