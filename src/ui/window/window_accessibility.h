// Screen-reader access (MSAA) to the drawn windows. The system sees one
// window with nothing inside; WindowAccessibility answers WM_GETOBJECT for
// the client area with an IAccessible (written by hand, no ATL) whose
// children are the shown elements: a panel is a grouping object of its own,
// every other element a simple child. Each element gives a role by its
// kind, a name (its text, or a localised name for the picture-only
// controls), a state, its location in screen pixels, a value (a progress
// bar's percentage, a path field's text) and a default action that
// accDoDefaultAction performs as a click would.
//
// Child ids: 1..n are the shown children of the object asked, in document
// order (what AccessibleChildren walks); events and get_accFocus name an
// element by a negative id of its own that any object of the window
// resolves, so an event stays valid while other elements appear or go.
//
// Events: focus (from the keyboard focus), and, compared after each paint,
// name, state and value changes (values at most four times a second, the
// last one always told) and a reorder when the shown elements change;
// dialog start and end when a dialog window shows and hides.
//
// UI thread only: the COM objects are called on it (in process directly,
// from other processes through COM's marshalling on this thread's message
// loop). They outlive the window safely: once it is gone they answer
// CO_E_OBJNOTCONNECTED.
#ifndef VYN_UI_WINDOW_WINDOW_ACCESSIBILITY_H_
#define VYN_UI_WINDOW_WINDOW_ACCESSIBILITY_H_

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/base_element.h"
#include "ui/controls/element_list.h"

struct IAccessible;

namespace ui {

class KeyboardFocus;

// IID_IAccessible. MinGW's oleacc import library exports the name as a DLL
// import, whose address is a jump stub rather than the GUID.
inline constexpr GUID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The element's MSAA role (ROLE_SYSTEM_...), by its kind.
LONG AccessibleRoleOf(const CBaseElementCtl& element);
// Its text; for a path field and for picture-only controls a name from the
// localised table of |language_type|; else its tip.
std::wstring AccessibleNameOf(const CBaseElementCtl& element, int language_type);
// The text beside a check box drawn without words of its own: the shown
// link or text among |siblings| that starts where the box ends (at most
// 24 pixels to its right) on the same row, the nearest one; null if none.
// What a dialog's label is to the control after it, this text is to the box.
const CBaseElementCtl* LabelBeside(const CBaseElementCtl& box,
                                   const std::vector<CBaseElementCtl*>& siblings);
// A progress bar's percentage, a path field's text; empty for the others.
std::wstring AccessibleValueOf(const CBaseElementCtl& element);
// "Press", "Check" / "Uncheck", "Jump", "Edit"; empty when none.
std::wstring AccessibleDefaultActionOf(const CBaseElementCtl& element);
// STATE_SYSTEM_... bits; |focused|: it has the keyboard focus.
LONG AccessibleStateOf(const CBaseElementCtl& element, bool focused);

// The window text a window gets: its title, else (the dialogs carry none)
// the first shown text of its elements, their heading.
std::wstring AccessibleWindowTitle(const std::wstring& title, const ElementList& root);

inline constexpr UINT_PTR kAccessValueTimerId = 0x5A11;
inline constexpr DWORD kValueEventIntervalMs = 250;

class WindowAccessibility {
 public:
  // |window| points at the owner's window handle (set once it exists);
  // |dialog|: the window is a dialog (its role, its start and end events).
  WindowAccessibility(HWND* window, ElementList* root, KeyboardFocus* focus, bool dialog);
  ~WindowAccessibility();
  WindowAccessibility(const WindowAccessibility&) = delete;
  WindowAccessibility& operator=(const WindowAccessibility&) = delete;

  // WM_GETOBJECT, WM_SHOWWINDOW, WM_SETFOCUS, WM_DESTROY and the value
  // timer; true when the message is fully handled.
  bool HandleMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result);
  // After each paint: events for what changed since the last one.
  void AfterPaint();
  // The keyboard focus moved to |element| (null: none).
  void OnFocusChanged(CBaseElementCtl* element);
  // The language of the localised names; -1 (default): the installer's.
  void set_language_type(int language_type) { language_type_ = language_type; }
  void set_dialog(bool dialog) { dialog_ = dialog; }

  // For the accessible objects.
  HWND hwnd() const { return *window_; }
  bool dialog() const { return dialog_; }
  int language_type() const;
  // AccessibleNameOf, or for a wordless check box the text beside it.
  std::wstring NameOf(const CBaseElementCtl& element) const;
  KeyboardFocus* focus() const { return focus_; }
  ElementList* root() const { return root_; }
  // The shown direct children of |panel| (null: the window).
  std::vector<CBaseElementCtl*> ShownChildren(CBaseElementCtl* panel) const;
  // The shown panel holding |element| (null: the window itself), and
  // whether |element| is shown at all.
  bool FindShown(const CBaseElementCtl* element, CBaseElementCtl** parent) const;
  LONG UniqueId(const CBaseElementCtl* element);
  // The shown element of a unique id, or null.
  CBaseElementCtl* ByUniqueId(LONG id) const;
  // The keyboard-focused element while the window has the focus.
  CBaseElementCtl* FocusedElement() const;

 private:
  struct Snapshot {
    std::wstring name, value;
    LONG state = 0;
  };
  void Notify(DWORD event, LONG child) const;
  void FlushValues();

  HWND* window_;
  ElementList* root_;
  KeyboardFocus* focus_;
  bool dialog_;
  int language_type_ = -1;
  // Shared with the accessible objects; cleared when this goes.
  std::shared_ptr<WindowAccessibility*> link_;
  IAccessible* client_ = nullptr;  // one reference held
  std::map<const CBaseElementCtl*, LONG> ids_;
  LONG next_id_ = -1;
  std::map<const CBaseElementCtl*, Snapshot> shown_;
  bool primed_ = false;
  bool dialog_started_ = false;
  DWORD last_value_event_ = 0;
  std::vector<const CBaseElementCtl*> pending_values_;
  bool value_timer_ = false;
};

}  // namespace ui

#endif  // VYN_UI_WINDOW_WINDOW_ACCESSIBILITY_H_
