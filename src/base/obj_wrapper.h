// How a task holds its target. Chosen when the task is made:
//   UnretainedWrapper  raw pointer; for objects that outlive every task
//                      (the logger, a MessageLoop quitting itself).
//   NormalWrapper      counted; keeps a RefCountedThreadSafe target alive
//                      until the task is destroyed, run or not.
//   WeakPtr            (weak_ptr.h) skips the call once the target is gone.
// One wrapper object belongs to one task's delegate, which calls Retain when
// it takes the wrapper and Release when it is destroyed.
#ifndef VYN_BASE_OBJ_WRAPPER_H_
#define VYN_BASE_OBJ_WRAPPER_H_

namespace base {

template <class T>
class ObjWrapper {
 public:
  virtual T* Get() const = 0;
  virtual void Retain() = 0;
  virtual void Release() = 0;
  virtual bool IsWeak() const = 0;
  virtual ~ObjWrapper() = default;
};

template <class T>
class UnretainedWrapper : public ObjWrapper<T> {
 public:
  explicit UnretainedWrapper(T* target) : target_(target) {}
  T* Get() const override { return target_; }
  void Retain() override {}
  void Release() override {}
  bool IsWeak() const override { return false; }

 private:
  T* target_;
};

// T must provide AddRef/Release (base::RefCountedThreadSafe<T>).
template <class T>
class NormalWrapper : public ObjWrapper<T> {
 public:
  explicit NormalWrapper(T* target) : target_(target) {}
  T* Get() const override { return target_; }
  void Retain() override {
    if (target_) target_->AddRef();
  }
  void Release() override {
    if (target_) target_->Release();
  }
  bool IsWeak() const override { return false; }

 private:
  T* target_;
};

template <class T>
UnretainedWrapper<T> Unretained(T* target) {
  return UnretainedWrapper<T>(target);
}
template <class T>
NormalWrapper<T> Counted(T* target) {
  return NormalWrapper<T>(target);
}

}  // namespace base

#endif  // VYN_BASE_OBJ_WRAPPER_H_
