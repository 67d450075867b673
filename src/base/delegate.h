// The callable halves of a Task: a member function bound to a wrapped target
// and copies of its arguments (DelegateEntityN), or a free function bound to
// one argument (FunctionEntity1).
//
// Delegates count their references with a plain int: only the thread that
// holds the task runs or destroys them. Release at zero lets go of the target
// (ObjWrapper::Release) and frees the stored arguments.
#ifndef VYN_BASE_DELEGATE_H_
#define VYN_BASE_DELEGATE_H_

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/obj_wrapper.h"

namespace fastdelegate {

class CCounter {
 public:
  virtual ~CCounter() = default;
  virtual void AddRef() = 0;
  virtual void Release() = 0;
};

template <class R>
class ExecDelegate : public CCounter {
 public:
  virtual R Run() = 0;
};

// Member function pointer traits: the argument list a method declares.
template <class Method>
struct MethodTraits;
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...)> {
  using Result = R;
  using Stored = std::tuple<std::remove_cvref_t<P>...>;
};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...) const> {
  using Result = R;
  using Stored = std::tuple<std::remove_cvref_t<P>...>;
};

// A method of T, reached through a Wrapper (an ObjWrapper<T> kept inside the
// entity, so a task costs no separate wrapper allocation), with its
// arguments stored as the method's parameter types without const and
// reference.
template <class T, class Wrapper, class Method, class... Stored>
class DelegateEntity : public ExecDelegate<void> {
  static_assert(std::is_base_of_v<base::ObjWrapper<T>, Wrapper>, "Wrapper must be an ObjWrapper<T>");

 public:
  template <class... Args>
  DelegateEntity(const Wrapper& wrapper, Method method, Args&&... args)
      : wrapper_(wrapper), target_(wrapper_.Get()), method_(method), args_(std::forward<Args>(args)...) {
    wrapper_.Retain();
  }

  void AddRef() override { ++ref_count_; }
  void Release() override {
    if (--ref_count_ != 0) return;
    wrapper_.Release();
    delete this;
  }
  void Run() override {
    if (wrapper_.IsWeak() && wrapper_.Get() == nullptr) return;
    if (target_ == nullptr || method_ == nullptr) return;
    std::apply([this](auto&... a) { (target_->*method_)(a...); }, args_);
  }

 private:
  ~DelegateEntity() override = default;

  Wrapper wrapper_;
  T* target_;
  Method method_;
  int32_t ref_count_ = 1;
  std::tuple<Stored...> args_;
};

template <class T, class Wrapper, class Method>
using DelegateEntity0 = DelegateEntity<T, Wrapper, Method>;
template <class T, class Wrapper, class Method, class S1>
using DelegateEntity1 = DelegateEntity<T, Wrapper, Method, S1>;
template <class T, class Wrapper, class Method, class S1, class S2>
using DelegateEntity2 = DelegateEntity<T, Wrapper, Method, S1, S2>;
template <class T, class Wrapper, class Method, class S1, class S2, class S3, class S4>
using DelegateEntity4 = DelegateEntity<T, Wrapper, Method, S1, S2, S3, S4>;

// A free function of one argument (the exit callbacks' shape).
template <class P, class S = std::remove_cvref_t<P>>
class FunctionEntity1 : public ExecDelegate<void> {
 public:
  template <class Arg>
  FunctionEntity1(void (*function)(P), Arg&& arg) : function_(function), arg_(std::forward<Arg>(arg)) {}

  void AddRef() override { ++ref_count_; }
  void Release() override {
    if (--ref_count_ == 0) delete this;
  }
  void Run() override {
    if (function_) function_(arg_);
  }

 private:
  ~FunctionEntity1() override = default;

  void (*function_)(P);
  int32_t ref_count_ = 1;
  S arg_;
};

// Any callable without arguments; glue code and tests. It holds no wrapper,
// so the callable itself decides what it keeps alive.
class ClosureEntity : public ExecDelegate<void> {
 public:
  explicit ClosureEntity(std::function<void()> closure) : closure_(std::move(closure)) {}

  void AddRef() override { ++ref_count_; }
  void Release() override {
    if (--ref_count_ == 0) delete this;
  }
  void Run() override {
    if (closure_) closure_();
  }

 private:
  ~ClosureEntity() override = default;

  std::function<void()> closure_;
  int32_t ref_count_ = 1;
};

}  // namespace fastdelegate

#endif  // VYN_BASE_DELEGATE_H_
