// Weak references for objects whose tasks may outlive them.
//
// WeakFlag: a counted validity flag. The object owns one reference through a
// WeakPtrFactory member, created valid on the first GetWeakPtr; destroying the
// factory (or InvalidateWeakPtrs) marks it invalid. WeakPtr<T> holds a
// reference to the flag and yields the target only while the flag is valid.
//
// Threading: the flag's count is atomic (weak pointers travel inside tasks),
// but validity is set and tested on the owner's thread only.
#ifndef VYN_BASE_WEAK_PTR_H_
#define VYN_BASE_WEAK_PTR_H_

#include "base/obj_wrapper.h"
#include "base/ref_counted.h"

namespace base {

class WeakFlag : public RefCountedThreadSafe<WeakFlag> {
 public:
  bool IsValid() const { return valid_; }
  void Invalidate() { valid_ = false; }

 private:
  bool valid_ = true;
};

template <class T>
class WeakPtr : public ObjWrapper<T> {
 public:
  WeakPtr() = default;
  WeakPtr(scoped_refptr<WeakFlag> flag, T* target) : flag_(std::move(flag)), target_(target) {}

  T* Get() const override { return flag_ && flag_->IsValid() ? target_ : nullptr; }
  void Retain() override {}
  void Release() override {}
  bool IsWeak() const override { return true; }

  T* get() const { return Get(); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  scoped_refptr<WeakFlag> flag_;
  T* target_ = nullptr;
};

// Owned by the object it hands out weak pointers for; declare it last so that
// it invalidates before the object's other members go.
template <class T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* owner) : owner_(owner) {}
  ~WeakPtrFactory() { InvalidateWeakPtrs(); }
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;

  WeakPtr<T> GetWeakPtr() {
    if (!flag_) flag_ = new WeakFlag;
    return WeakPtr<T>(flag_, owner_);
  }
  // Earlier weak pointers become null; later GetWeakPtr calls start afresh.
  void InvalidateWeakPtrs() {
    if (flag_) flag_->Invalidate();
    flag_ = nullptr;
  }
  bool HasWeakPtrs() const { return flag_ && flag_->RefCountForTesting() > 1; }

 private:
  T* owner_;
  scoped_refptr<WeakFlag> flag_;
};

}  // namespace base

#endif  // VYN_BASE_WEAK_PTR_H_
