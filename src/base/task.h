// Task: the unit of work posted to a MessageLoop.
//
// A task owns up to two delegates (delegate.h) and runs the member delegate
// when present, else the function delegate. Its count is atomic: tasks are
// made on one thread and destroyed on another. A factory returns a task with
// count 0; the first holder (a queue entry, a scoped_refptr) owns it. Hand a
// new task to MessageLoop::PostTask or base::PostTaskToThread, or wrap it in
// a scoped_refptr<Task>: a bare Task* that nobody takes is leaked.
//
// Factories:
//   NewTask(Unretained(p) | Counted(p) | weak_ptr, &C::Method, args...)
//   NewUnretainedTask(p, &C::Method, args...)   target outlives the task
//   NewCountedTask(p, &C::Method, args...)      task keeps p alive
//   NewWeakTask(weak_ptr, &C::Method, args...)  skipped once p is gone
//   NewFunctionTask(&Function, arg)             free function, one argument
//   NewClosureTask(callable)                    glue and tests
// Arguments are copied into the task as the method's parameter types without
// const and reference (a const std::string& parameter stores a std::string).
#ifndef VYN_BASE_TASK_H_
#define VYN_BASE_TASK_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/delegate.h"
#include "base/obj_wrapper.h"
#include "base/ref_counted.h"
#include "base/weak_ptr.h"

namespace base {

class Task {
 public:
  // Takes ownership of both delegates (either may be null).
  Task(fastdelegate::ExecDelegate<void>* function_delegate,
       fastdelegate::ExecDelegate<void>* member_delegate)
      : function_delegate_(function_delegate), member_delegate_(member_delegate) {}
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  void Run();
  void AddRef() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  void Release();

 private:
  ~Task();

  std::atomic<int32_t> ref_count_{0};
  fastdelegate::ExecDelegate<void>* function_delegate_;
  fastdelegate::ExecDelegate<void>* member_delegate_;
};

namespace internal {

template <class T, class Wrapper, class Method, class Tuple>
struct EntityFor;
template <class T, class Wrapper, class Method, class... Stored>
struct EntityFor<T, Wrapper, Method, std::tuple<Stored...>> {
  using Type = fastdelegate::DelegateEntity<T, Wrapper, Method, Stored...>;
};

template <class T, class Wrapper, class Method, class... Args>
Task* MakeMemberTask(const Wrapper& wrapper, Method method, Args&&... args) {
  using Stored = typename fastdelegate::MethodTraits<Method>::Stored;
  static_assert(std::tuple_size_v<Stored> == sizeof...(Args), "argument count must match the method");
  using Entity = typename EntityFor<T, Wrapper, Method, Stored>::Type;
  return new Task(nullptr, new Entity(wrapper, method, std::forward<Args>(args)...));
}

}  // namespace internal

template <class T, class Method, class... Args>
Task* NewTask(const UnretainedWrapper<T>& wrapper, Method method, Args&&... args) {
  return internal::MakeMemberTask<T>(wrapper, method, std::forward<Args>(args)...);
}
template <class T, class Method, class... Args>
Task* NewTask(const NormalWrapper<T>& wrapper, Method method, Args&&... args) {
  return internal::MakeMemberTask<T>(wrapper, method, std::forward<Args>(args)...);
}
template <class T, class Method, class... Args>
Task* NewTask(const WeakPtr<T>& wrapper, Method method, Args&&... args) {
  return internal::MakeMemberTask<T>(wrapper, method, std::forward<Args>(args)...);
}

template <class T, class Method, class... Args>
Task* NewUnretainedTask(T* target, Method method, Args&&... args) {
  return NewTask(Unretained(target), method, std::forward<Args>(args)...);
}
template <class T, class Method, class... Args>
Task* NewCountedTask(T* target, Method method, Args&&... args) {
  return NewTask(Counted(target), method, std::forward<Args>(args)...);
}
template <class T, class Method, class... Args>
Task* NewWeakTask(const WeakPtr<T>& target, Method method, Args&&... args) {
  return NewTask(target, method, std::forward<Args>(args)...);
}

template <class P, class Arg>
Task* NewFunctionTask(void (*function)(P), Arg&& arg) {
  return new Task(new fastdelegate::FunctionEntity1<P>(function, std::forward<Arg>(arg)), nullptr);
}

inline Task* NewClosureTask(std::function<void()> closure) {
  return new Task(new fastdelegate::ClosureEntity(std::move(closure)), nullptr);
}

}  // namespace base

#endif  // VYN_BASE_TASK_H_
