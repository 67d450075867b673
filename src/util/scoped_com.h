// RAII for COM: the apartment of the calling thread and interface pointers.
#ifndef VYN_UTIL_SCOPED_COM_H_
#define VYN_UTIL_SCOPED_COM_H_

#include <objbase.h>

#include <utility>

namespace util {

// CoInitialize on construction; CoUninitialize on destruction when the
// initialisation succeeded (S_OK or S_FALSE), as COM pairs them.
class ScopedComInit {
 public:
  ScopedComInit() : hr_(::CoInitialize(nullptr)) {}
  ~ScopedComInit() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ScopedComInit(const ScopedComInit&) = delete;
  ScopedComInit& operator=(const ScopedComInit&) = delete;
  bool succeeded() const { return SUCCEEDED(hr_); }

 private:
  HRESULT hr_;
};

// Owns one reference to |T|. Move-only.
template <typename T>
class ScopedComPtr {
 public:
  ScopedComPtr() = default;
  ScopedComPtr(ScopedComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ScopedComPtr& operator=(ScopedComPtr&& other) noexcept {
    reset();
    p_ = std::exchange(other.p_, nullptr);
    return *this;
  }
  ScopedComPtr(const ScopedComPtr&) = delete;
  ScopedComPtr& operator=(const ScopedComPtr&) = delete;
  ~ScopedComPtr() { reset(); }

  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For creation functions: releases the old pointer first.
  void** receive_void() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  // QueryInterface for |U|; empty on failure.
  template <typename U>
  ScopedComPtr<U> As(REFIID iid) const {
    ScopedComPtr<U> other;
    if (p_) p_->QueryInterface(iid, other.receive_void());
    return other;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace util

#endif  // VYN_UTIL_SCOPED_COM_H_
