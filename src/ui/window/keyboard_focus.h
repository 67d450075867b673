// The keyboard side of the drawn windows. Their controls are elements, not
// child windows, so nothing of the system's dialog navigation reaches them;
// KeyboardFocus gives a window what a dialog box gets for free: one focused
// element among the focusable ones (enabled, visible buttons, links, check
// boxes, path fields, in document order: a panel's children where the panel
// stands), Tab and Shift+Tab moving it with wrapping, Enter and Space acting
// on it as a click would, Enter falling to the screen's default button,
// Escape doing what the window's close or cancel does, and a focus mark drawn
// once the keyboard has been used (as Windows shows focus rectangles only
// after WM_UPDATEUISTATE).
//
// A new screen (a different set of visible panels) or a focused element that
// went away moves the focus to the default button; the window calls Sync
// after each paint, so the session's own screen changes need no call here.
//
// UI thread only. The object belongs to its window and holds no element: the
// focused element is checked against the window's tree before every use.
#ifndef VYN_UI_WINDOW_KEYBOARD_FOCUS_H_
#define VYN_UI_WINDOW_KEYBOARD_FOCUS_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/base_element.h"
#include "ui/controls/element_list.h"

namespace ui {

// What a key (or a screen reader's default action) does to an element.
enum class ElementAction { kNone, kPress, kToggle, kJump, kEdit };

// By the element's kind; kNone for texts, pictures, progress bars, panels.
ElementAction ActionOf(const CBaseElementCtl& element);
// The element's kind takes the focus, and the element is enabled and itself
// visible (its panels' visibility is the walk's business).
bool IsFocusable(const CBaseElementCtl& element);
// Does what a click on |element| does, with the same notifications: buttons
// and links post their click, check boxes and radio buttons toggle (changed,
// then click), a path field opens its editor. False when the element is
// disabled, hidden or has no action.
bool ActivateElement(CBaseElementCtl* element);
// Calls |visit| for every element shown in |list|, in document order,
// entering only visible panels; |parent| is the panel holding the element
// (null at the top).
void ForEachShown(const ElementList& list,
                  const std::function<void(CBaseElementCtl* element, CBaseElementCtl* parent)>& visit,
                  CBaseElementCtl* parent = nullptr);

class KeyboardFocus {
 public:
  KeyboardFocus(HWND* window, ElementList* root) : window_(window), root_(root) {}
  KeyboardFocus(const KeyboardFocus&) = delete;
  KeyboardFocus& operator=(const KeyboardFocus&) = delete;

  // The main buttons, most wanted first: the first focusable one is a
  // screen's default (takes Enter and the first focus).
  void SetDefaultButtons(std::vector<std::wstring> ids) { default_ids_ = std::move(ids); }
  // What Escape does; empty: nothing.
  void SetEscapeHandler(std::function<void()> handler) { escape_ = std::move(handler); }
  // Without an escape handler, Escape acts on the first focusable of these.
  void SetCancelButtons(std::vector<std::wstring> ids) { cancel_ids_ = std::move(ids); }
  // Told whenever the focused element changes (null: none).
  void SetFocusListener(std::function<void(CBaseElementCtl*)> listener) {
    listener_ = std::move(listener);
  }

  // WM_KEYDOWN and kMsgLeaveEditor; true when handled.
  bool HandleMessage(UINT message, WPARAM w, LPARAM l);
  // WM_KEYDOWN (|flags|: its lParam): true when the key was used (Tab,
  // Enter, Space, Escape). A held Enter or Space acts once.
  bool OnKeyDown(UINT key, LPARAM flags);
  // After a paint: a changed screen or a focused element that went away
  // moves the focus to the default button.
  void Sync();
  // Draws the focus mark (when the keyboard was used) on |dc|.
  void DrawMark(HDC dc) const;

  // The focused element if it is still in the tree and focusable, else null.
  CBaseElementCtl* focused() const;
  void SetFocus(CBaseElementCtl* element);
  // The focusable elements in Tab order.
  std::vector<CBaseElementCtl*> Focusable() const;
  // The screen's default button, or null.
  CBaseElementCtl* DefaultButton() const;
  bool cues_shown() const { return cues_shown_; }
  void ShowCues();

 private:
  void Move(bool backwards);
  void InvalidateMark(CBaseElementCtl* element) const;
  std::vector<const CBaseElementCtl*> ScreenKey() const;

  HWND* window_;
  ElementList* root_;
  CBaseElementCtl* focused_ = nullptr;
  bool cues_shown_ = false;
  // The focus was set by a key, a screen reader or a caller, not by Sync.
  bool chosen_ = false;
  std::vector<const CBaseElementCtl*> screen_;
  std::vector<std::wstring> default_ids_, cancel_ids_;
  std::function<void()> escape_;
  std::function<void(CBaseElementCtl*)> listener_;
};

}  // namespace ui

#endif  // VYN_UI_WINDOW_KEYBOARD_FOCUS_H_
