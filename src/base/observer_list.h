// ObserverListBase<Observer>: observers that may be added or removed while
// the list is being walked.
//
// Removal nulls the slot; null slots are squeezed out when the last walk ends
// or, outside a walk, once more than 128 removals have piled up. Compaction
// waits for the outermost walk so that an index held by a walk never skips a
// live observer. Observers added during a walk are seen by it; removed ones
// are skipped. A walk notices the list's destruction through a weak flag.
//
// Threading: one thread per list; no locks.
#ifndef VYN_BASE_OBSERVER_LIST_H_
#define VYN_BASE_OBSERVER_LIST_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/weak_ptr.h"

namespace base {

template <class Observer>
class ObserverListBase {
 public:
  static constexpr uint32_t kCompactAfterRemovals = 128;

  ObserverListBase() : weak_factory_(this) {}
  ObserverListBase(const ObserverListBase&) = delete;
  ObserverListBase& operator=(const ObserverListBase&) = delete;

  void AddObserver(Observer* observer) {
    if (observer == nullptr || HasObserver(observer)) return;
    observers_.push_back(observer);
  }

  void RemoveObserver(Observer* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end()) *it = nullptr;
    if (++removals_ > kCompactAfterRemovals) {
      removals_ = 0;
      if (walk_depth_ == 0) Compact();
    }
  }

  bool HasObserver(const Observer* observer) const {
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
  }

  // Removes the null slots, keeping the order of the others.
  void Compact() { observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end()); }

  // Slots including nulls; for tests.
  size_t SlotCountForTesting() const { return observers_.size(); }

  class Iterator {
   public:
    explicit Iterator(ObserverListBase& list) : list_(list.weak_factory_.GetWeakPtr()) { ++list.walk_depth_; }
    ~Iterator() {
      ObserverListBase* list = list_.get();
      if (list && --list->walk_depth_ == 0) list->Compact();
    }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;

    // The next live observer, or null at the end or once the list is gone.
    Observer* GetNext() {
      ObserverListBase* list = list_.get();
      if (list == nullptr) return nullptr;
      while (index_ < list->observers_.size()) {
        Observer* observer = list->observers_[index_++];
        if (observer) return observer;
      }
      return nullptr;
    }

   private:
    WeakPtr<ObserverListBase> list_;
    size_t index_ = 0;
  };

 private:
  std::vector<Observer*> observers_;
  uint32_t removals_ = 0;
  uint32_t walk_depth_ = 0;
  WeakPtrFactory<ObserverListBase> weak_factory_;
};

}  // namespace base

// Calls observer->func on every observer of |list| (an ObserverListBase<T>).
#define FOR_EACH_OBSERVER(ObserverType, list, func)                       \
  do {                                                                    \
    ::base::ObserverListBase<ObserverType>::Iterator it_inside_(list);    \
    ObserverType* obs_inside_;                                            \
    while ((obs_inside_ = it_inside_.GetNext()) != nullptr) obs_inside_->func; \
  } while (0)

#endif  // VYN_BASE_OBSERVER_LIST_H_
