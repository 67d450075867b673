/*
 * Owns the child elements of a window or panel in one vector whose order is both paint order and
 * hit priority: later elements paint over earlier ones and win the hover test. Every removal goes
 * through Forget, so the hovered and bring-to-front pointers never outlive their element. Presses,
 * wheel turns and double-clicks reach every hit element, releases stop after a "DirectButton", and
 * key events reach all elements without a hit test.
 */
#include "ui/controls/element_list.h"

#include <algorithm>

namespace ui {

// Returns the raw pointer so the caller can keep using the element the list now owns; an appended
// element paints last and so lies on top.
CBaseElementCtl* ElementList::Append(std::unique_ptr<CBaseElementCtl> element) {
  elements_.push_back(std::move(element));
  return elements_.back().get();
}

// Front elements paint first, so an inserted element lies beneath all the others and loses hit
// priority to them.
CBaseElementCtl* ElementList::InsertFront(std::unique_ptr<CBaseElementCtl> element) {
  elements_.insert(elements_.begin(), std::move(element));
  return elements_.front().get();
}

// Clears the non-owning pointers that name |element| before it is destroyed, so a later MouseMove
// never calls MouseLeave on a freed element.
void ElementList::Forget(const CBaseElementCtl* element) {
  if (hovered_ == element) hovered_ = nullptr;
  if (bring_to_front_ == element) bring_to_front_ = nullptr;
}

void ElementList::RemoveAllExcept(const std::wstring& id) {
  std::erase_if(elements_, [&](const auto& e) {
    if (e->id() == id) return false;
    Forget(e.get());
    return true;
  });
}

void ElementList::RemoveOfType(const std::wstring& type_name) {
  std::erase_if(elements_, [&](const auto& e) {
    if (e->type_name() != type_name) return false;
    Forget(e.get());
    return true;
  });
}

void ElementList::Clear() {
  hovered_ = bring_to_front_ = nullptr;
  // Elements may look at the list while they go (timers, editors): empty it
  // first, then destroy.
  auto doomed = std::move(elements_);
  elements_.clear();
  doomed.clear();
}

CBaseElementCtl* ElementList::FindById(const std::wstring& id) const {
  for (const auto& e : elements_) {
    if (e->type_name() == L"Panel") {
      if (ElementList* inner = e->children())
        if (CBaseElementCtl* found = inner->FindById(id)) return found;
    }
    if (e->id() == id) return e.get();
  }
  return nullptr;
}

// Recurses into every element that reports a child list, whatever its type name.
bool ElementList::Contains(const CBaseElementCtl* element) const {
  for (const auto& e : elements_) {
    if (e.get() == element) return true;
    if (ElementList* inner = e->children())
      if (inner->Contains(element)) return true;
  }
  return false;
}

void ElementList::PaintAll(HDC dc, const RECT* dirty) const {
  for (const auto& e : elements_) {
    if (!e->visible()) continue;
    RECT r = e->GetPaintRect(), meet;
    // With a dirty rectangle, an element whose paint rectangle does not meet it is skipped; with
    // null, every visible element paints.
    if (dirty && !::IntersectRect(&meet, &r, dirty)) continue;
    e->Paint(dc);
  }
}

void ElementList::MouseMove(HWND owner, UINT message, int x, int y) {
  CBaseElementCtl* hit = nullptr;
  // No break: the last hit element in list order, the one painted on top, becomes the hovered one.
  for (const auto& e : elements_)
    if (Takes(e.get(), x, y)) hit = e.get();
  CBaseElementCtl* previous = hovered_;
  if (previous && previous != hit) {
    previous->MouseLeave();
    if (owner) {
      ::SendMessageW(owner, kMsgTip, 0, 0);
      // Over no element the pointer is the arrow again, whatever cursor the
      // element that was left shows.
      HCURSOR cursor = hit ? previous->cursor() : ::LoadCursorW(nullptr, IDC_ARROW);
      ::SendMessageW(owner, kMsgCursor, reinterpret_cast<WPARAM>(cursor), 0);
    }
  }
  hovered_ = hit;
  if (!hit) return;
  hit->MouseMove(message, x, y);
  // Panels get no tip or cursor of their own, and the messages go only when the pointer enters a
  // new element, not on every move inside it.
  if (hit->type_name() != L"Panel" && hit != previous && owner) {
    ::SendMessageW(owner, kMsgTip, 1, reinterpret_cast<LPARAM>(hit->tip().c_str()));
    ::SendMessageW(owner, kMsgCursor, reinterpret_cast<WPARAM>(hit->cursor()), 0);
  }
}

// Walks by index: a handler may add elements while the walk runs.
void ElementList::LButtonDown(UINT message, int x, int y) {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (Takes(elements_[i].get(), x, y)) elements_[i]->LButtonDown(message, x, y);
  if (bring_to_front_) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [&](const auto& e) { return e.get() == bring_to_front_; });
    // Rotating by one moves the requested element to the end and keeps the others' order: A,B,C
    // with B requested becomes A,C,B, so B paints on top and wins later hits.
    if (it != elements_.end()) std::rotate(it, it + 1, elements_.end());
    bring_to_front_ = nullptr;
  }
}

void ElementList::LButtonUp(UINT message, int x, int y) {
  for (size_t i = 0; i < elements_.size(); ++i) {
    CBaseElementCtl* e = elements_[i].get();
    if (!Takes(e, x, y)) continue;
    e->LButtonUp(message, x, y);
    // A DirectButton ends the release dispatch, so elements after it in the list do not see this
    // release.
    if (e->type_name() == L"DirectButton") break;
  }
}

void ElementList::RButtonUp(UINT message, int x, int y) {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (Takes(elements_[i].get(), x, y)) elements_[i]->RButtonUp(message, x, y);
}

void ElementList::DoubleClick(UINT message, int x, int y) {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (Takes(elements_[i].get(), x, y)) elements_[i]->DoubleClick(message, x, y);
}

void ElementList::MouseWheel(UINT keys, int delta, int x, int y) {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (Takes(elements_[i].get(), x, y)) elements_[i]->MouseWheel(keys, delta, x, y);
}

void ElementList::KeyDown(UINT key) {
  // Keys are not hit-tested; each element decides for itself, for example by its focus flag,
  // whether to react.
  for (size_t i = 0; i < elements_.size(); ++i) elements_[i]->KeyDown(key);
}

void ElementList::KeyUp(UINT key) {
  for (size_t i = 0; i < elements_.size(); ++i) elements_[i]->KeyUp(key);
}

bool ElementList::AnyHit(int x, int y) const {
  for (const auto& e : elements_)
    if (Takes(e.get(), x, y)) return true;
  return false;
}

}  // namespace ui
