/*
 * Exposes the drawn elements of a window to MSAA clients. HandleMessage answers WM_GETOBJECT with
 * one cached AccessibleNode for the client area, and nodes create further nodes on request for
 * elements that own a child list. A node keeps only the shared link back to its
 * WindowAccessibility and a panel pointer, and it checks both against the live tree on every call.
 * AfterPaint compares a snapshot of every shown element with the one from the previous paint to
 * raise events. Value events are batched behind a window timer, which HandleMessage routes back to
 * FlushValues.
 */
#include "ui/window/window_accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <cstring>

#include "app/accessible_names.h"
#include "app/install_settings.h"
#include "ui/controls/checkbox_ctl.h"
#include "ui/window/keyboard_focus.h"
#include "ui/controls/layered_edit_ctl.h"
#include "ui/controls/progress_ctl.h"
#include "util/scoped_com.h"

namespace ui {
namespace {

// Compares kinds by content with strcmp, so names from different string literals still match; an
// empty list matches nothing.
bool KindIs(const CBaseElementCtl& e, std::initializer_list<const char*> kinds) {
  for (const char* kind : kinds)
    if (std::strcmp(e.kind(), kind) == 0) return true;
  return false;
}

bool RoleIs(const CBaseElementCtl& e, LONG role) { return AccessibleRoleOf(e) == role; }

// Passing the length keeps the whole string. A failed allocation yields null, which Text reports
// as E_OUTOFMEMORY.
BSTR Bstr(const std::wstring& text) {
  return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// One object per window (the client) and per panel asked for. Holds no
// element beyond |panel_|, which is checked against the tree on every call.
class AccessibleNode final : public IAccessible {
 public:
  // A null |panel| makes the client-area object. The count starts at one, and that reference goes
  // to whoever receives the new node through an out parameter.
  AccessibleNode(std::shared_ptr<WindowAccessibility*> link, CBaseElementCtl* panel)
      : link_(std::move(link)), panel_(panel) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // IAccessible derives from IDispatch and IUnknown, so the same pointer answers all three
    // interfaces.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // The count is a plain ULONG, which relies on every call arriving on the UI thread.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: MSAA clients call the vtable; no type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    WindowAccessibility* w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    // The client area's parent is the system's standard object for the window itself.
    if (!panel_)
      return ::CreateStdAccessibleObject(w->hwnd(), OBJID_WINDOW, IID_IDispatch,
                                         reinterpret_cast<void**>(parent));
    CBaseElementCtl* holder = nullptr;
    // A panel directly in the window leaves |holder| null, so a fresh client-area node is
    // returned, not the cached client_.
    if (!w->FindShown(panel_, &holder)) return E_FAIL;
    *parent = new AccessibleNode(link_, holder);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    WindowAccessibility* w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(w->ShownChildren(panel_).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    CBaseElementCtl* e = nullptr;
    HRESULT hr = Resolve(child, &e);
    if (FAILED(hr)) return hr;
    if (!e) return E_INVALIDARG;
    // An element with a child list gets its own node, even when the list is empty. Any other
    // element answers S_FALSE with a null pointer, and the client then queries it through this
    // object and its child id.
    if (!e->children()) return S_FALSE;  // a simple child
    *out = new AccessibleNode(link_, e);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [](WindowAccessibility* w, CBaseElementCtl* e) {
      if (e) return w->NameOf(*e);
      // The buffer caps the window text at 255 characters plus the terminator.
      wchar_t title[256] = {};
      ::GetWindowTextW(w->hwnd(), title, 256);
      return std::wstring(title);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Text(child, value, [](WindowAccessibility*, CBaseElementCtl* e) {
      return e ? AccessibleValueOf(*e) : std::wstring();
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return Text(child, text, [](WindowAccessibility*, CBaseElementCtl* e) {
      // When the title is empty, AccessibleNameOf may already have used the tip as the name, so it
      // is only returned as a description beside a title.
      return e && !e->title().empty() ? e->tip() : std::wstring();
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    ::VariantInit(role);
    CBaseElementCtl* e = nullptr;
    WindowAccessibility* w = nullptr;
    HRESULT hr = Resolve(child, &e, &w);
    if (FAILED(hr)) return hr;
    role->vt = VT_I4;
    role->lVal = e ? AccessibleRoleOf(*e) : (w->dialog() ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    ::VariantInit(state);
    CBaseElementCtl* e = nullptr;
    WindowAccessibility* w = nullptr;
    HRESULT hr = Resolve(child, &e, &w);
    if (FAILED(hr)) return hr;
    state->vt = VT_I4;
    if (e) {
      state->lVal = AccessibleStateOf(*e, e == w->FocusedElement());
    } else {
      state->lVal = STATE_SYSTEM_FOCUSABLE;
      // The client object itself counts as focused only while the window has the focus and no
      // element holds it.
      if (::GetFocus() == w->hwnd() && !w->FocusedElement()) state->lVal |= STATE_SYSTEM_FOCUSED;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (help) *help = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
    if (shortcut) *shortcut = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    ::VariantInit(focus);
    WindowAccessibility* w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    // When the focus is elsewhere the answer is S_FALSE with VT_EMPTY. Otherwise the element is
    // named by its negative unique id, which any node of the window can resolve.
    if (::GetFocus() != w->hwnd()) return S_FALSE;
    CBaseElementCtl* e = w->FocusedElement();
    focus->vt = VT_I4;
    focus->lVal = e ? w->UniqueId(e) : CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    ::VariantInit(selection);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, [](WindowAccessibility*, CBaseElementCtl* e) {
      return e ? AccessibleDefaultActionOf(*e) : std::wstring();
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    CBaseElementCtl* e = nullptr;
    WindowAccessibility* w = nullptr;
    HRESULT hr = Resolve(child, &e, &w);
    if (FAILED(hr)) return hr;
    // Only SELFLAG_TAKEFOCUS is supported, and only for a focusable element; other flags, the
    // object itself or a non-focusable element all give DISP_E_MEMBERNOTFOUND.
    if (!(flags & SELFLAG_TAKEFOCUS) || !e || !IsFocusable(*e)) return DISP_E_MEMBERNOTFOUND;
    w->focus()->SetFocus(e);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    CBaseElementCtl* e = nullptr;
    WindowAccessibility* w = nullptr;
    HRESULT hr = Resolve(child, &e, &w);
    if (FAILED(hr)) return hr;
    RECT r = {};
    if (e)
      r = e->GetRect();
    else
      ::GetClientRect(w->hwnd(), &r);
    // Element rectangles are in client coordinates, and only the origin is converted. Example: an
    // element at (10,20), 100x30, in a client area whose origin is at screen (300,200) gives 310,
    // 220, 100, 30.
    POINT origin = {r.left, r.top};
    ::ClientToScreen(w->hwnd(), &origin);
    *left = origin.x;
    *top = origin.y;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    ::VariantInit(end);
    WindowAccessibility* w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    // Unlike Resolve, VT_EMPTY is rejected here; the start must be an explicit id.
    if (start.vt != VT_I4) return E_INVALIDARG;
    std::vector<CBaseElementCtl*> children = w->ShownChildren(panel_);
    long index = -1;  // 0-based among the children
    if (start.lVal == CHILDID_SELF) {
      // With no shown children, FIRSTCHILD gives index 0 and LASTCHILD gives -1, and both fail the
      // range check below with S_FALSE.
      if (direction == NAVDIR_FIRSTCHILD) index = 0;
      else if (direction == NAVDIR_LASTCHILD) index = static_cast<long>(children.size()) - 1;
      else return E_NOTIMPL;  // siblings of the object itself: its parent's business
    } else {
      CBaseElementCtl* e = nullptr;
      HRESULT hr = Resolve(start, &e);
      if (FAILED(hr) || !e) return E_INVALIDARG;
      auto at = std::find(children.begin(), children.end(), e);
      // The start must be a shown direct child of this object; a unique id naming an element
      // elsewhere is rejected.
      if (at == children.end()) return E_INVALIDARG;
      index = static_cast<long>(at - children.begin());
      // Spatial directions follow document order, not geometry. Example: start id 3 (index 2) with
      // NAVDIR_RIGHT gives index 3, returned as id 4, or S_FALSE if only three children are shown.
      if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) ++index;
      else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) --index;
      else return E_NOTIMPL;
    }
    if (index < 0 || index >= static_cast<long>(children.size())) return S_FALSE;
    // Adding one turns the 0-based index back into the 1-based child id.
    ChildVariant(children[static_cast<size_t>(index)], index + 1, end);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    ::VariantInit(hit);
    WindowAccessibility* w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    POINT point = {x, y};
    ::ScreenToClient(w->hwnd(), &point);
    std::vector<CBaseElementCtl*> children = w->ShownChildren(panel_);
    // Later elements paint on top, so the last one hit is what is seen.
    for (size_t i = children.size(); i-- > 0;) {
      if (!children[i]->HitTest(point.x, point.y)) continue;
      ChildVariant(children[i], static_cast<long>(i) + 1, hit);
      return S_OK;
    }
    // Only direct children are tested. A hit on a panel returns that panel's node, which the
    // client asks in turn.
    RECT own = {};
    if (panel_) own = panel_->GetRect(); else ::GetClientRect(w->hwnd(), &own);
    if (!::PtInRect(&own, point)) return S_FALSE;
    hit->vt = VT_I4;
    hit->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    CBaseElementCtl* e = nullptr;
    HRESULT hr = Resolve(child, &e);
    if (FAILED(hr)) return hr;
    // A failed activation and the object itself both give DISP_E_MEMBERNOTFOUND.
    return e && ActivateElement(e) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Null when the owner is destroyed (link cleared), its handle is not set yet, or this panel is
  // no longer shown anywhere in the tree, which takes a full tree walk per call.
  WindowAccessibility* Window() const {
    WindowAccessibility* w = *link_;
    if (!w || !w->hwnd()) return nullptr;
    if (panel_ && !w->FindShown(panel_, nullptr)) return nullptr;
    return w;
  }
  // |*element|: the element |child| names, null for this object itself.
  HRESULT Resolve(const VARIANT& child, CBaseElementCtl** element,
                  WindowAccessibility** window = nullptr) const {
    WindowAccessibility* w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    if (window) *window = w;
    *element = nullptr;
    // VT_EMPTY is taken as the object itself, the same as CHILDID_SELF.
    if (child.vt == VT_EMPTY) {
      *element = panel_;
      return S_OK;
    }
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) {
      *element = panel_;
    } else if (child.lVal > 0) {
      std::vector<CBaseElementCtl*> children = w->ShownChildren(panel_);
      // Positive ids 1..size index the shown children; CHILDID_SELF is 0, so positions and
      // negative unique ids never overlap.
      if (static_cast<size_t>(child.lVal) > children.size()) return E_INVALIDARG;
      *element = children[static_cast<size_t>(child.lVal) - 1];
    } else {
      *element = w->ByUniqueId(child.lVal);
      // A unique id whose element is no longer shown resolves to null and is rejected.
      if (!*element) return E_INVALIDARG;
    }
    return S_OK;
  }
  // A new node carries its single reference out through |out|; any other child is returned by its
  // 1-based position.
  void ChildVariant(CBaseElementCtl* e, long position, VARIANT* out) {
    if (e->children()) {
      out->vt = VT_DISPATCH;
      out->pdispVal = new AccessibleNode(link_, e);
    } else {
      out->vt = VT_I4;
      out->lVal = position;
    }
  }
  template <typename F>
  HRESULT Text(const VARIANT& child, BSTR* out, F get) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    CBaseElementCtl* e = nullptr;
    WindowAccessibility* w = nullptr;
    HRESULT hr = Resolve(child, &e, &w);
    if (FAILED(hr)) return hr;
    const std::wstring text = get(w, e);
    // An empty text answers S_FALSE with a null BSTR, as MSAA expects for a missing property.
    if (text.empty()) return S_FALSE;
    *out = Bstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // Starts at one for the reference the creator hands out.
  ULONG refs_ = 1;
  std::shared_ptr<WindowAccessibility*> link_;
  // Null for the client area. It is not owned, and it is only used after Window() has found it
  // shown.
  CBaseElementCtl* panel_;
};

}  // namespace

// The first list that matches wins, and kinds are compared case-sensitively. A kind not listed is
// reported as a client object.
LONG AccessibleRoleOf(const CBaseElementCtl& e) {
  if (KindIs(e, {"panel", "tablist"})) return ROLE_SYSTEM_GROUPING;
  if (KindIs(e, {"button", "clrmembutton", "tab"})) return ROLE_SYSTEM_PUSHBUTTON;
  if (KindIs(e, {"checkbox"})) return ROLE_SYSTEM_CHECKBUTTON;
  if (KindIs(e, {"radiobutton"})) return ROLE_SYSTEM_RADIOBUTTON;
  if (KindIs(e, {"link"})) return ROLE_SYSTEM_LINK;
  if (KindIs(e, {"static", "goroundstatic"})) return ROLE_SYSTEM_STATICTEXT;
  if (KindIs(e, {"progress"})) return ROLE_SYSTEM_PROGRESSBAR;
  if (KindIs(e, {"layedit", "edit", "simedit", "numedit", "richedit"})) return ROLE_SYSTEM_TEXT;
  if (KindIs(e, {"GifAnim"})) return ROLE_SYSTEM_GRAPHIC;
  if (KindIs(e, {"hotkey"})) return ROLE_SYSTEM_HOTKEYFIELD;
  if (KindIs(e, {"tree"})) return ROLE_SYSTEM_OUTLINE;
  return ROLE_SYSTEM_CLIENT;
}

// A text field never uses its title as a name, because its title is its value. It takes a table
// name for its id if one exists, else the install-folder name. Any other element uses its title,
// then a table name, then its tip.
std::wstring AccessibleNameOf(const CBaseElementCtl& e, int language_type) {
  const int key = app::AccessibleNameKeyForId(e.id());
  // A path field shows its value, not its name.
  const bool shows_value = RoleIs(e, ROLE_SYSTEM_TEXT);
  if (!shows_value && !e.title().empty()) return e.title();
  if (key >= 0) return std::wstring(app::AccessibleName(language_type, key));
  if (shows_value) return std::wstring(app::AccessibleName(language_type, app::kNameInstallFolder));
  return e.tip();
}

const CBaseElementCtl* LabelBeside(const CBaseElementCtl& box,
                                   const std::vector<CBaseElementCtl*>& siblings) {
  // The gap runs from the box's right edge to the label's left edge, and the label must overlap
  // the box vertically. Example: box right 100, labels starting at 104 and 110 give 104; a label
  // at 125 (gap 25) is never taken. On a tie the first label stays.
  constexpr int kMaxGap = 24;
  const RECT b = box.GetRect();
  const CBaseElementCtl* nearest = nullptr;
  int nearest_gap = kMaxGap + 1;
  for (const CBaseElementCtl* s : siblings) {
    if (s == &box || !s->visible() || s->title().empty()) continue;
    if (!RoleIs(*s, ROLE_SYSTEM_LINK) && !RoleIs(*s, ROLE_SYSTEM_STATICTEXT)) continue;
    const RECT r = s->GetRect();
    const int gap = r.left - b.right;
    if (gap < 0 || gap >= nearest_gap || r.top >= b.bottom || r.bottom <= b.top) continue;
    nearest = s;
    nearest_gap = gap;
  }
  return nearest;
}

std::wstring AccessibleValueOf(const CBaseElementCtl& e) {
  // A progress bar reports its percentage; text fields report their title.
  if (auto* progress = dynamic_cast<const CProgressCtl*>(&e))
    return CProgressCtl::PercentText(progress->value());
  if (RoleIs(e, ROLE_SYSTEM_TEXT)) return e.title();
  return {};
}

std::wstring AccessibleDefaultActionOf(const CBaseElementCtl& e) {
  switch (ActionOf(e)) {
    case ElementAction::kPress:
      return L"Press";
    case ElementAction::kToggle: {
      auto* box = dynamic_cast<const CCheckBoxCtl*>(&e);
      // The action names the next state: a checked box offers "Uncheck". An element that is not a
      // CCheckBoxCtl offers "Check".
      return box && box->checked() ? L"Uncheck" : L"Check";
    }
    case ElementAction::kJump:
      return L"Jump";
    case ElementAction::kEdit:
      return L"Edit";
    default:
      return {};
  }
}

// Focusable and unavailable are only set for elements that have an action. Example: a disabled,
// checked element with an action gets FOCUSABLE | UNAVAILABLE | CHECKED.
LONG AccessibleStateOf(const CBaseElementCtl& e, bool focused) {
  LONG state = 0;
  if (!e.visible()) state |= STATE_SYSTEM_INVISIBLE;
  if (ActionOf(e) != ElementAction::kNone) {
    state |= STATE_SYSTEM_FOCUSABLE;
    if (!e.IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  }
  if (focused) state |= STATE_SYSTEM_FOCUSED;
  if (auto* box = dynamic_cast<const CCheckBoxCtl*>(&e); box && box->checked())
    state |= STATE_SYSTEM_CHECKED;
  if (KindIs(e, {"link"})) state |= STATE_SYSTEM_LINKED;
  if (KindIs(e, {"static", "goroundstatic", "progress"})) state |= STATE_SYSTEM_READONLY;
  if (KindIs(e, {"GifAnim"})) state |= STATE_SYSTEM_ANIMATED;
  return state;
}

std::wstring AccessibleWindowTitle(const std::wstring& title, const ElementList& root) {
  if (!title.empty()) return title;
  std::wstring heading;
  // Takes the first static text in ForEachShown order; if there is none, the result is empty.
  ForEachShown(root, [&](CBaseElementCtl* e, CBaseElementCtl*) {
    if (heading.empty() && RoleIs(*e, ROLE_SYSTEM_STATICTEXT)) heading = e->title();
  });
  return heading;
}

// ---------------------------------------------------------------------------

WindowAccessibility::WindowAccessibility(HWND* window, ElementList* root, KeyboardFocus* focus,
                                         bool dialog)
    : window_(window),
      root_(root),
      focus_(focus),
      dialog_(dialog),
      link_(std::make_shared<WindowAccessibility*>(this)) {}

// Clearing the link makes every node still held by a client answer CO_E_OBJNOTCONNECTED. Only the
// one reference on client_ is released here.
WindowAccessibility::~WindowAccessibility() {
  *link_ = nullptr;
  if (client_) client_->Release();
}

int WindowAccessibility::language_type() const {
  // Any negative value reads the installer's setting again on each call.
  return language_type_ >= 0 ? language_type_ : app::GetInstallSettings().language_type;
}

std::wstring WindowAccessibility::NameOf(const CBaseElementCtl& element) const {
  std::wstring name = AccessibleNameOf(element, language_type());
  // Only a check button with an empty name looks for a label, and only while it is shown, so that
  // its holder's children can be searched.
  if (!name.empty() || !RoleIs(element, ROLE_SYSTEM_CHECKBUTTON)) return name;
  CBaseElementCtl* holder = nullptr;
  if (!FindShown(&element, &holder)) return name;
  const CBaseElementCtl* label = LabelBeside(element, ShownChildren(holder));
  return label ? label->title() : name;
}

std::vector<CBaseElementCtl*> WindowAccessibility::ShownChildren(CBaseElementCtl* panel) const {
  std::vector<CBaseElementCtl*> shown;
  // A null panel means the window's root list; a panel without a child list gives an empty vector.
  ElementList* list = panel ? panel->children() : root_;
  if (!list) return shown;
  for (const auto& e : list->elements())
    if (e->visible()) shown.push_back(e.get());
  return shown;
}

bool WindowAccessibility::FindShown(const CBaseElementCtl* element, CBaseElementCtl** parent) const {
  bool found = false;
  ForEachShown(*root_, [&](CBaseElementCtl* e, CBaseElementCtl* holder) {
    if (found || e != element) return;
    found = true;
    if (parent) *parent = holder;
  });
  return found;
}

// Ids are handed out as -1, -2, ... on first request and kept, so an element keeps its id across
// later tree changes. Example: the first element asked gets -1, and next_id_ becomes -2.
LONG WindowAccessibility::UniqueId(const CBaseElementCtl* element) {
  auto [at, added] = ids_.emplace(element, next_id_);
  if (added) --next_id_;
  return at->second;
}

// Finds the element for the id, then walks the tree, so an element that is not shown resolves to
// null.
CBaseElementCtl* WindowAccessibility::ByUniqueId(LONG id) const {
  for (const auto& [element, known] : ids_) {
    if (known != id) continue;
    CBaseElementCtl* found = nullptr;
    ForEachShown(*root_, [&](CBaseElementCtl* e, CBaseElementCtl*) {
      if (e == element) found = e;
    });
    return found;
  }
  return nullptr;
}

CBaseElementCtl* WindowAccessibility::FocusedElement() const {
  if (!focus_ || !*window_ || ::GetFocus() != *window_) return nullptr;
  return focus_->focused();
}

void WindowAccessibility::Notify(DWORD event, LONG child) const {
  if (*window_) ::NotifyWinEvent(event, *window_, OBJID_CLIENT, child);
}

void WindowAccessibility::OnFocusChanged(CBaseElementCtl* element) {
  // When the window later gains the focus, WM_SETFOCUS reports the focused element.
  if (!*window_ || ::GetFocus() != *window_) return;  // told when the window gets it
  Notify(EVENT_OBJECT_FOCUS, element ? UniqueId(element) : CHILDID_SELF);
}

bool WindowAccessibility::HandleMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result) {
  switch (message) {
    case WM_GETOBJECT: {
      // The low 32 bits of lParam are compared as a signed object id. Other ids, such as
      // OBJID_WINDOW, return false and are left to default handling.
      if (static_cast<LONG>(static_cast<DWORD>(l)) != OBJID_CLIENT) return false;
      // Marshalling the object needs COM on this thread; the UI thread
      // otherwise never asks for it.
      static thread_local util::ScopedComInit com;
      // Created once and cached; LresultFromObject takes its own reference for the client.
      if (!client_) client_ = new AccessibleNode(link_, nullptr);
      *result = ::LresultFromObject(kIidAccessible, w, client_);
      return true;
    }
    case WM_SHOWWINDOW:
      // Events fire only on a change of shown state, so repeated shows or hides send nothing.
      if (dialog_ && (w != 0) != dialog_started_) {
        dialog_started_ = w != 0;
        ::NotifyWinEvent(dialog_started_ ? EVENT_SYSTEM_DIALOGSTART : EVENT_SYSTEM_DIALOGEND,
                         *window_, OBJID_WINDOW, CHILDID_SELF);
      }
      return false;
    case WM_DESTROY:
      // A window destroyed while shown still ends its dialog for the reader.
      if (dialog_started_) {
        dialog_started_ = false;
        ::NotifyWinEvent(EVENT_SYSTEM_DIALOGEND, *window_, OBJID_WINDOW, CHILDID_SELF);
      }
      return false;
    case WM_SETFOCUS: {
      CBaseElementCtl* e = FocusedElement();
      Notify(EVENT_OBJECT_FOCUS, e ? UniqueId(e) : CHILDID_SELF);
      return false;
    }
    case WM_TIMER:
      // Other timers fall through to the window's own handling.
      if (w != kAccessValueTimerId) return false;
      FlushValues();
      *result = 0;
      return true;
    default:
      return false;
  }
}

void WindowAccessibility::FlushValues() {
  // The timer is killed before flushing so it cannot fire again. The time is recorded to start the
  // next interval.
  if (value_timer_ && *window_) ::KillTimer(*window_, kAccessValueTimerId);
  value_timer_ = false;
  last_value_event_ = ::GetTickCount();
  // The list is moved out before notifying. Elements no longer shown are dropped without an event.
  std::vector<const CBaseElementCtl*> pending = std::move(pending_values_);
  pending_values_.clear();
  for (const CBaseElementCtl* e : pending)
    if (FindShown(e, nullptr)) Notify(EVENT_OBJECT_VALUECHANGE, UniqueId(e));
}

void WindowAccessibility::AfterPaint() {
  if (!*window_) return;
  std::map<const CBaseElementCtl*, Snapshot> now;
  ForEachShown(*root_, [&](CBaseElementCtl* e, CBaseElementCtl*) {
    // The state is taken with focused=false, so focus moves raise focus events only and no state
    // events.
    now[e] = {NameOf(*e), AccessibleValueOf(*e), AccessibleStateOf(*e, false)};
  });
  // The first paint only records a baseline and raises no events.
  if (!primed_) {
    shown_ = std::move(now);
    primed_ = true;
    return;
  }
  // A size change catches removals. An element missing from the last snapshot catches additions,
  // even when one element replaces another.
  bool reorder = now.size() != shown_.size();
  for (const auto& [e, snap] : now) {
    auto before = shown_.find(e);
    if (before == shown_.end()) {
      reorder = true;
      continue;
    }
    if (before->second.name != snap.name) Notify(EVENT_OBJECT_NAMECHANGE, UniqueId(e));
    if (before->second.state != snap.state) Notify(EVENT_OBJECT_STATECHANGE, UniqueId(e));
    // Each element is queued at most once. The event carries no value, so the reader fetches
    // whatever is current when told.
    if (before->second.value != snap.value &&
        std::find(pending_values_.begin(), pending_values_.end(), e) == pending_values_.end())
      pending_values_.push_back(e);
  }
  shown_ = std::move(now);
  if (reorder) Notify(EVENT_OBJECT_REORDER, CHILDID_SELF);
  // An armed timer will flush the queue, so nothing more is done here.
  if (pending_values_.empty() || value_timer_) return;
  // A progress bar moves many times a second; a reader is told the value
  // at most every kValueEventIntervalMs, and always the last one.
  const DWORD since = ::GetTickCount() - last_value_event_;
  if (since >= kValueEventIntervalMs) {
    FlushValues();
  } else {
    value_timer_ = ::SetTimer(*window_, kAccessValueTimerId, kValueEventIntervalMs - since, nullptr) != 0;
    // If the timer cannot be set, the values are told now rather than held.
    if (!value_timer_) FlushValues();
  }
}

}  // namespace ui
