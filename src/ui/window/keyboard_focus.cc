/*
 * Keeps one focused element among a window's shown, enabled, actionable elements and maps keys
 * onto it. ForEachShown walks the element tree in document order, and Focusable builds the Tab
 * order from that walk. The focused element is stored as a raw pointer and revalidated through
 * focused() against a fresh walk before use. Keys act through ActivateElement, which uses the
 * mouse's click paths, and Sync, run after a paint, resets the focus when the screen changes.
 */
#include "ui/window/keyboard_focus.h"

#include <algorithm>
#include <cstring>

#include "ui/drawing/gdi_resource.h"

namespace ui {
namespace {

// The mark runs this far outside the element, so it does not cover a
// button's own border.
constexpr int kMarkGap = 2;

// Tries |ids| in their order of preference. With {"ok", "next"} and p1 hidden, "ok" is never
// visited, so "next" wins; null when no id matches.
CBaseElementCtl* FirstFocusable(const ElementList& root, const std::vector<std::wstring>& ids) {
  for (const std::wstring& id : ids) {
    CBaseElementCtl* found = nullptr;
    ForEachShown(root, [&](CBaseElementCtl* e, CBaseElementCtl*) {
      if (!found && e->id() == id && IsFocusable(*e)) found = e;
    });
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

ElementAction ActionOf(const CBaseElementCtl& element) {
  const char* kind = element.kind();
  // Matched by the kind string; an unknown kind falls to kNone and is never focusable.
  for (const char* press : {"button", "clrmembutton", "tab"})
    if (std::strcmp(kind, press) == 0) return ElementAction::kPress;
  if (std::strcmp(kind, "checkbox") == 0 || std::strcmp(kind, "radiobutton") == 0)
    return ElementAction::kToggle;
  if (std::strcmp(kind, "link") == 0) return ElementAction::kJump;
  if (std::strcmp(kind, "layedit") == 0) return ElementAction::kEdit;
  return ElementAction::kNone;
}

bool IsFocusable(const CBaseElementCtl& element) {
  return ActionOf(element) != ElementAction::kNone && element.visible() && element.IsEnabled() &&
         element.width() > 0 && element.height() > 0;
}

bool ActivateElement(CBaseElementCtl* element) {
  if (!element || !element->visible() || !element->IsEnabled()) return false;
  const RECT r = element->GetRect();
  // The element's centre, so the toggle and edit press lands inside it.
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  switch (ActionOf(*element)) {
    case ElementAction::kPress:
    case ElementAction::kJump:
      element->PostClick();
      return true;
    case ElementAction::kToggle:
    case ElementAction::kEdit:
      // The press and release a click gives: the same notifications, in
      // the same order, as the mouse.
      element->LButtonDown(0, x, y);
      element->LButtonUp(0, x, y);
      return true;
    default:
      return false;
  }
}

void ForEachShown(const ElementList& list,
                  const std::function<void(CBaseElementCtl*, CBaseElementCtl*)>& visit,
                  CBaseElementCtl* parent) {
  for (const auto& e : list.elements()) {
    // A hidden element's children are skipped with it, so a hidden panel takes its whole screen
    // out of the Tab order.
    if (!e->visible()) continue;
    visit(e.get(), parent);
    if (ElementList* inner = e->children()) ForEachShown(*inner, visit, e.get());
  }
}

std::vector<CBaseElementCtl*> KeyboardFocus::Focusable() const {
  std::vector<CBaseElementCtl*> found;
  ForEachShown(*root_, [&](CBaseElementCtl* e, CBaseElementCtl*) {
    if (IsFocusable(*e)) found.push_back(e);
  });
  return found;
}

CBaseElementCtl* KeyboardFocus::focused() const {
  if (!focused_) return nullptr;
  std::vector<CBaseElementCtl*> all = Focusable();
  // Only compared, never dereferenced, until found in a fresh walk, so an element since hidden,
  // disabled or removed reads as null.
  return std::find(all.begin(), all.end(), focused_) != all.end() ? focused_ : nullptr;
}

CBaseElementCtl* KeyboardFocus::DefaultButton() const { return FirstFocusable(*root_, default_ids_); }

void KeyboardFocus::SetFocus(CBaseElementCtl* element) {
  // Set even for the same element, so a caller landing on a Sync-placed focus still pins it.
  chosen_ = true;
  if (element == focused_) return;
  // Through focused(), so no mark is invalidated for an element gone from the tree.
  CBaseElementCtl* previous = focused();
  focused_ = element;
  InvalidateMark(previous);
  InvalidateMark(element);
  if (listener_) listener_(element);
}

void KeyboardFocus::ShowCues() {
  if (cues_shown_) return;
  cues_shown_ = true;
  InvalidateMark(focused());
}

void KeyboardFocus::Move(bool backwards) {
  std::vector<CBaseElementCtl*> all = Focusable();
  if (all.empty()) return SetFocus(nullptr);
  auto at = std::find(all.begin(), all.end(), focused_);
  if (at == all.end()) return SetFocus(backwards ? all.back() : all.front());
  size_t index = static_cast<size_t>(at - all.begin());
  // Wraps both ways: with five elements, index 0 backwards gives (0+5-1)%5 = 4, and index 4
  // forwards gives 5%5 = 0.
  index = backwards ? (index + all.size() - 1) % all.size() : (index + 1) % all.size();
  SetFocus(all[index]);
}

bool KeyboardFocus::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  if (message == WM_KEYDOWN) return OnKeyDown(static_cast<UINT>(w), l);
  if (message != kMsgLeaveEditor || !*window_) return false;
  ::SetFocus(*window_);  // closes the editor, keeping its text
  // A Tab that closed the editor also moves the focus on.
  if (w == VK_TAB) OnKeyDown(VK_TAB, 0);
  return true;
}

bool KeyboardFocus::OnKeyDown(UINT key, LPARAM flags) {
  // Bit 30 is set when the key was already down; Tab ignores it, so a held Tab keeps moving.
  const bool repeat = (flags & (1 << 30)) != 0;
  switch (key) {
    case VK_TAB:
      ShowCues();
      Move(::GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_RETURN:
    case VK_SPACE: {
      ShowCues();
      if (repeat) return true;
      CBaseElementCtl* target = focused();
      const ElementAction action = target ? ActionOf(*target) : ElementAction::kNone;
      if (key == VK_RETURN) {
        if (action == ElementAction::kEdit) {
          target->PostEnter();  // confirms the typed folder
          return true;
        }
        // A check box, radio button or no focus falls to the default button; a null target makes
        // ActivateElement return false, yet the key counts as used.
        if (action != ElementAction::kPress && action != ElementAction::kJump)
          target = DefaultButton();
      }
      ActivateElement(target);
      return true;
    }
    case VK_ESCAPE:
      ShowCues();
      if (repeat) return true;
      if (escape_)
        escape_();
      else
        ActivateElement(FirstFocusable(*root_, cancel_ids_));
      return true;
    default:
      return false;
  }
}

std::vector<const CBaseElementCtl*> KeyboardFocus::ScreenKey() const {
  std::vector<const CBaseElementCtl*> panels;
  ForEachShown(*root_, [&](CBaseElementCtl* e, CBaseElementCtl*) {
    // The ordered list of shown elements with children identifies the screen.
    if (e->children()) panels.push_back(e);
  });
  return panels;
}

void KeyboardFocus::Sync() {
  std::vector<const CBaseElementCtl*> screen = ScreenKey();
  const bool new_screen = screen != screen_;
  screen_ = std::move(screen);
  CBaseElementCtl* current = focused();
  CBaseElementCtl* target = DefaultButton();
  // A focus the user chose stays until the screen changes. One the window
  // placed itself moves on to the default button once that can take it: the
  // main screen enables Install only after its checks, after its first paint.
  if (current && !new_screen && (chosen_ || !target || target == current)) return;
  if (!target) {
    std::vector<CBaseElementCtl*> all = Focusable();
    if (!all.empty()) target = all.front();
  }
  SetFocus(target);
  // Cleared after SetFocus sets it, so a focus placed here stays movable.
  chosen_ = false;
}

void KeyboardFocus::InvalidateMark(CBaseElementCtl* element) const {
  if (!element || !cues_shown_ || !*window_) return;
  RECT r = element->GetRect();
  const int gap = element->Px(kMarkGap);
  ::InflateRect(&r, gap + 1, gap + 1);
  // A zero reply (the window kept no dirty area) falls back to a plain invalidation.
  if (!::SendMessageW(*window_, kMsgAddDirty, 0, reinterpret_cast<LPARAM>(&r)))
    ::InvalidateRect(*window_, &r, TRUE);
}

void KeyboardFocus::DrawMark(HDC dc) const {
  if (!cues_shown_) return;
  CBaseElementCtl* element = focused();
  if (!element) return;
  RECT r = element->GetRect();
  ::InflateRect(&r, element->Px(kMarkGap), element->Px(kMarkGap));
  CGDIResource::Instance().GdiplusFocusRect(dc, r);
}

}  // namespace ui
