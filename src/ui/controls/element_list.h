// ElementList: the ordered child list of a window or a panel. It owns its
// elements, paints them in order (later ones on top), finds them by id and
// routes mouse and keyboard input to them: hover and leave tracking with
// the owner's tool-tip and cursor, presses to every hit element, releases
// until the first "DirectButton". UI thread only.
#ifndef VYN_UI_CONTROLS_ELEMENT_LIST_H_
#define VYN_UI_CONTROLS_ELEMENT_LIST_H_

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/base_element.h"

namespace ui {

class ElementList {
 public:
  ElementList() = default;
  ElementList(const ElementList&) = delete;
  ElementList& operator=(const ElementList&) = delete;

  CBaseElementCtl* Append(std::unique_ptr<CBaseElementCtl> element);
  CBaseElementCtl* InsertFront(std::unique_ptr<CBaseElementCtl> element);
  void RemoveAllExcept(const std::wstring& id);
  void RemoveOfType(const std::wstring& type_name);
  void Clear();

  // Depth-first through panels (a panel's children before the panel's own
  // id); exact, case-sensitive ids; null when none.
  CBaseElementCtl* FindById(const std::wstring& id) const;
  // True when |element| is in this list or below it (a posted notification
  // whose element is gone is dropped).
  bool Contains(const CBaseElementCtl* element) const;
  // |dirty|: only elements meeting it are painted (the DC is clipped to it).
  void PaintAll(HDC dc, const RECT* dirty = nullptr) const;

  // Routing (client coordinates). |owner| receives the tip/cursor messages.
  void MouseMove(HWND owner, UINT message, int x, int y);
  void LButtonDown(UINT message, int x, int y);
  void LButtonUp(UINT message, int x, int y);
  void RButtonUp(UINT message, int x, int y);
  void DoubleClick(UINT message, int x, int y);
  void MouseWheel(UINT keys, int delta, int x, int y);
  void KeyDown(UINT key);
  void KeyUp(UINT key);
  // True when a visible, input-enabled element is hit.
  bool AnyHit(int x, int y) const;
  // Moves |element| to the end of the list after the next press dispatch.
  void RequestBringToFront(CBaseElementCtl* element) { bring_to_front_ = element; }

  const std::vector<std::unique_ptr<CBaseElementCtl>>& elements() const { return elements_; }
  CBaseElementCtl* hovered() const { return hovered_; }

 private:
  bool Takes(const CBaseElementCtl* e, int x, int y) const {
    return e->visible() && e->input_enabled() && e->HitTest(x, y);
  }
  void Forget(const CBaseElementCtl* element);

  std::vector<std::unique_ptr<CBaseElementCtl>> elements_;
  CBaseElementCtl* hovered_ = nullptr;
  CBaseElementCtl* bring_to_front_ = nullptr;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_ELEMENT_LIST_H_
