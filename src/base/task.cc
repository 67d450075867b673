/*
 * Runs a task's delegate, and deletes the task, releasing both delegates, when its last reference
 * goes.
 */
#include "base/task.h"

namespace base {

void Task::Run() {
  if (member_delegate_)
    member_delegate_->Run();
  else if (function_delegate_)
    function_delegate_->Run();
}

void Task::Release() {
  // fetch_sub returns the prior count, so 1 means this release reached zero.
  if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Task::~Task() {
  if (function_delegate_) function_delegate_->Release();
  if (member_delegate_) member_delegate_->Release();
}

}  // namespace base
