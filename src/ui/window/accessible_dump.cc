/*
 * Reads a window's accessibility tree over MSAA. ClientObject fetches the window's client
 * IAccessible, and Walk visits that object and then each child, depth first. Child objects are
 * reached through QueryInterface, while simple children are passed as their parent plus a numeric
 * child id. DumpAccessibleTree writes one Line per visit, indented two spaces a level, and
 * DoAccessibleDefaultAction stops the walk at the first matching name; each caller releases the
 * client reference it got.
 */
#include "ui/window/accessible_dump.h"

#include <oleacc.h>

#include <functional>
#include <vector>

#include "ui/window/window_accessibility.h"

namespace ui {
namespace {

struct Found {
  IAccessible* object = nullptr;  // one reference
  VARIANT child;
};

// Takes ownership of |text| and frees it; the length comes from SysStringLen, and a null BSTR
// gives an empty string.
std::wstring TakeBstr(BSTR text) {
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  if (text) ::SysFreeString(text);
  return out;
}

std::wstring Line(IAccessible* object, const VARIANT& child) {
  std::wstring line;
  VARIANT role;
  ::VariantInit(&role);
  // The role stays "?" when get_accRole fails or returns a role that is not VT_I4.
  wchar_t role_text[128] = L"?";
  if (SUCCEEDED(object->get_accRole(child, &role)) && role.vt == VT_I4)
    ::GetRoleTextW(static_cast<DWORD>(role.lVal), role_text, 128);
  ::VariantClear(&role);
  line += role_text;
  BSTR text = nullptr;
  object->get_accName(child, &text);
  line += L" \"" + TakeBstr(text) + L"\"";
  VARIANT state;
  ::VariantInit(&state);
  if (SUCCEEDED(object->get_accState(child, &state)) && state.vt == VT_I4)
    line += L" [" + AccessibleStateText(state.lVal) + L"]";
  long x = 0, y = 0, w = 0, h = 0;
  if (SUCCEEDED(object->accLocation(&x, &y, &w, &h, child)))
    line += L" " + std::to_wstring(x) + L"," + std::to_wstring(y) + L" " + std::to_wstring(w) +
            L"x" + std::to_wstring(h);
  text = nullptr;
  // Only S_OK adds the field; any other success code, or a failure, leaves it out.
  if (object->get_accValue(child, &text) == S_OK) line += L" value=\"" + TakeBstr(text) + L"\"";
  text = nullptr;
  if (object->get_accDefaultAction(child, &text) == S_OK)
    line += L" action=\"" + TakeBstr(text) + L"\"";
  return line;
}

// Calls |visit| for |object| itself and each object below it, depth first;
// stops when |visit| answers true.
bool Walk(IAccessible* object, int depth,
          const std::function<bool(IAccessible*, const VARIANT&, int)>& visit) {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  if (visit(object, self, depth)) return true;
  long count = 0;
  if (FAILED(object->get_accChildCount(&count)) || count <= 0) return false;
  std::vector<VARIANT> children(static_cast<size_t>(count));
  long got = 0;
  // AccessibleChildren may return fewer entries than count, so only the first got entries are
  // used.
  if (FAILED(::AccessibleChildren(object, 0, count, children.data(), &got))) return false;
  bool stop = false;
  // The loop keeps running after a stop so that every child VARIANT is still cleared, releasing
  // the references it holds.
  for (long i = 0; i < got; ++i) {
    VARIANT& c = children[static_cast<size_t>(i)];
    if (!stop && c.vt == VT_DISPATCH && c.pdispVal) {
      IAccessible* inner = nullptr;
      if (SUCCEEDED(c.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&inner)))) {
        stop = Walk(inner, depth + 1, visit);
        inner->Release();
      }
    } else if (!stop && c.vt == VT_I4) {
      stop = visit(object, c, depth + 1);
    }
    ::VariantClear(&c);
  }
  return stop;
}

IAccessible* ClientObject(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, kIidAccessible,
                                          reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

}  // namespace

std::wstring AccessibleStateText(long state) {
  static const struct {
    long bit;
    const wchar_t* name;
  } kNames[] = {
      {STATE_SYSTEM_UNAVAILABLE, L"unavailable"}, {STATE_SYSTEM_CHECKED, L"checked"},
      {STATE_SYSTEM_FOCUSED, L"focused"},         {STATE_SYSTEM_FOCUSABLE, L"focusable"},
      {STATE_SYSTEM_INVISIBLE, L"invisible"},     {STATE_SYSTEM_LINKED, L"linked"},
      {STATE_SYSTEM_READONLY, L"readonly"},       {STATE_SYSTEM_ANIMATED, L"animated"},
  };
  std::wstring text;
  // Names follow table order and are comma-separated, so focused plus focusable gives
  // "focused,focusable". Bits missing from the table are left out, and a state with no known bit
  // gives an empty string.
  for (const auto& n : kNames) {
    if (!(state & n.bit)) continue;
    if (!text.empty()) text += L",";
    text += n.name;
  }
  return text;
}

std::wstring DumpAccessibleTree(HWND window) {
  IAccessible* client = ClientObject(window);
  if (!client) return {};
  std::wstring dump;
  Walk(client, 0, [&](IAccessible* object, const VARIANT& child, int depth) {
    dump += std::wstring(static_cast<size_t>(depth) * 2, L' ') + Line(object, child) + L"\n";
    return false;
  });
  client->Release();
  return dump;
}

bool DoAccessibleDefaultAction(HWND window, const std::wstring& name) {
  IAccessible* client = ClientObject(window);
  if (!client) return false;
  bool done = false;
  Walk(client, 0, [&](IAccessible* object, const VARIANT& child, int) {
    BSTR text = nullptr;
    object->get_accName(child, &text);
    if (TakeBstr(text) != name) return false;
    done = SUCCEEDED(object->accDoDefaultAction(child));
    // The walk stops at the first name match even when the action fails, so later objects with the
    // same name are never tried.
    return true;
  });
  client->Release();
  return done;
}

}  // namespace ui
