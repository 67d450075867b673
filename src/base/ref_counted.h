// Counted ownership for objects shared between threads.
//
// RefCountedThreadSafe<T>: an atomic count starting at 0; AddRef increments,
// Release decrements and deletes the object (through its virtual destructor,
// when T has one) on whichever thread drops the last reference.
// scoped_refptr<T>: the counted holder; assignment takes the new reference
// before dropping the old one, so self-assignment is safe.
#ifndef VYN_BASE_REF_COUNTED_H_
#define VYN_BASE_REF_COUNTED_H_

#include <atomic>
#include <cstdint>
#include <utility>

namespace base {

template <class T>
class RefCountedThreadSafe {
 public:
  void AddRef() const { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const {
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete static_cast<const T*>(this);
  }
  // For tests and diagnostics only: the count may change at any moment.
  int32_t RefCountForTesting() const { return ref_count_.load(); }

 protected:
  RefCountedThreadSafe() = default;
  ~RefCountedThreadSafe() = default;
  RefCountedThreadSafe(const RefCountedThreadSafe&) = delete;
  RefCountedThreadSafe& operator=(const RefCountedThreadSafe&) = delete;

 private:
  mutable std::atomic<int32_t> ref_count_{0};
};

template <class T>
class scoped_refptr {
 public:
  scoped_refptr() = default;
  scoped_refptr(T* p) : ptr_(p) {  // NOLINT: implicit like a raw pointer
    if (ptr_) ptr_->AddRef();
  }
  scoped_refptr(const scoped_refptr& other) : scoped_refptr(other.ptr_) {}
  scoped_refptr(scoped_refptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ~scoped_refptr() {
    if (ptr_) ptr_->Release();
  }
  scoped_refptr& operator=(T* p) {
    if (p) p->AddRef();
    T* old = std::exchange(ptr_, p);
    if (old) old->Release();
    return *this;
  }
  scoped_refptr& operator=(const scoped_refptr& other) { return *this = other.ptr_; }
  scoped_refptr& operator=(scoped_refptr&& other) noexcept {
    T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
    if (old) old->Release();
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace base

#endif  // VYN_BASE_REF_COUNTED_H_
