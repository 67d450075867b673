/*
 * Builds one Thread in the holder's own storage on its first Pointer call, and lets the at-exit
 * callbacks destroy it.
 */
#include "base/lazy_thread.h"

#include "base/at_exit.h"

namespace base {

Thread* LazyThread::Pointer() {
  if (instance_ == nullptr) {
    instance_ = new (storage_) Thread();
    AtExitRegistry::Register(&LazyThread::Destroy, this);
  }
  return instance_;
}

void LazyThread::Destroy(void* holder) {
  auto* self = static_cast<LazyThread*>(holder);
  if (self->instance_ == nullptr) return;
  // The destructor is called by hand because placement-new storage is never freed.
  self->instance_->~Thread();
  self->instance_ = nullptr;
}

}  // namespace base
