#include "util/archive/entry_name.h"

#include <array>

namespace util {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

// "..", and also "...", ". ." or ".. " : Windows drops trailing dots and
// spaces from path components, so these climb out as well.
bool ClimbsOut(std::wstring_view part) {
  size_t dots = 0;
  for (wchar_t c : part) {
    if (c == L'.')
      ++dots;
    else if (c != L' ')
      return false;
  }
  return dots >= 2;
}

// Characters Windows refuses in a name or reads as something else: a stream
// or drive (":"), wildcards of the DOS matching rules, a pipe, control
// characters.
bool IsReservedCharacter(wchar_t c) {
  return c < 32 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' ||
         c == L'?' || c == L'*';
}

// A DOS device: the part before the first dot, trailing blanks dropped, is
// one of the reserved names (case ignored). COM and LPT take the digits 1
// to 9 and the superscripts 1, 2 and 3, which Windows accepts as well.
bool IsDeviceName(std::wstring_view part) {
  std::wstring_view base = part.substr(0, part.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  std::wstring upper;
  for (wchar_t c : base) upper += UpperAscii(c);
  static const std::array<std::wstring_view, 6> kPlain = {L"CON",    L"PRN",     L"AUX",
                                                          L"NUL",    L"CONIN$",  L"CONOUT$"};
  for (std::wstring_view device : kPlain)
    if (upper == device) return true;
  if (upper.size() != 4 || (upper.compare(0, 3, L"COM") != 0 && upper.compare(0, 3, L"LPT") != 0))
    return false;
  const wchar_t digit = upper[3];
  return (digit >= L'1' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// An 8.3 alias such as "PROGRA~1" or "VYNPLA~1.EXE": at most eight
// characters with "~" and digits at the end, an extension of at most three.
// The file system may already give that name to another file.
bool IsShortAlias(std::wstring_view part) {
  const size_t dot = part.rfind(L'.');
  const std::wstring_view base = part.substr(0, dot);
  if (base.size() > 8 || (dot != std::wstring_view::npos && part.size() - dot - 1 > 3))
    return false;
  const size_t tilde = base.rfind(L'~');
  if (tilde == std::wstring_view::npos || tilde + 1 == base.size()) return false;
  for (size_t i = tilde + 1; i < base.size(); ++i)
    if (base[i] < L'0' || base[i] > L'9') return false;
  return true;
}

// "." and empty components ("a//b") are where they stand: Windows drops
// them, and so does EntryPathKey.
bool IsSameFolder(std::wstring_view part) { return part.empty() || part == L"."; }

EntryNameFault ComponentFault(std::wstring_view part) {
  if (IsSameFolder(part)) return EntryNameFault::kNone;
  if (ClimbsOut(part)) return EntryNameFault::kLeavesTarget;
  if (part.back() == L'.' || part.back() == L' ') return EntryNameFault::kReinterpreted;
  for (wchar_t c : part)
    if (IsReservedCharacter(c)) return EntryNameFault::kReinterpreted;
  if (IsDeviceName(part) || IsShortAlias(part)) return EntryNameFault::kReinterpreted;
  return EntryNameFault::kNone;
}

wchar_t UpperLetter(wchar_t c) {
  const unsigned u = unsigned(c);
  if (u < 0x80) return UpperAscii(c);
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return wchar_t(u - 0x20);  // Latin-1
  if (u == 0xFF) return wchar_t(0x178);
  // Latin Extended-A: pairs, upper case first (from U+0139 to U+0148 and
  // from U+0179 to U+017E the lower case is the even one).
  if (u >= 0x100 && u <= 0x137) return wchar_t(u & ~1u);
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
    return (u & 1u) ? c : wchar_t(u - 1);
  if (u >= 0x14A && u <= 0x177) return wchar_t(u & ~1u);
  if (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2) return wchar_t(u - 0x20);  // Greek
  if (u >= 0x430 && u <= 0x44F) return wchar_t(u - 0x20);                // Cyrillic
  if (u >= 0x450 && u <= 0x45F) return wchar_t(u - 0x50);
  return c;
}

}  // namespace

EntryNameFault EntryNameFaultOf(std::wstring_view name) {
  if (name.empty() || IsSeparator(name[0])) return EntryNameFault::kLeavesTarget;
  // A drive letter and colon: the colon rule below refuses it as well, but
  // it leaves the target.
  if (name.size() >= 2 && name[1] == L':') return EntryNameFault::kLeavesTarget;
  EntryNameFault fault = EntryNameFault::kNone;
  bool names_something = false;  // "." or "./" alone is the target itself
  size_t start = 0;
  while (start < name.size()) {
    size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = name.size();
    const std::wstring_view part = name.substr(start, end - start);
    const EntryNameFault here = ComponentFault(part);
    if (here == EntryNameFault::kLeavesTarget) return here;
    if (fault == EntryNameFault::kNone) fault = here;
    names_something = names_something || !IsSameFolder(part);
    start = end + 1;  // past the end after a trailing separator: a folder's
  }
  if (!names_something) return EntryNameFault::kReinterpreted;
  return fault;
}

bool IsSafeEntryName(std::wstring_view name) {
  return EntryNameFaultOf(name) == EntryNameFault::kNone;
}

std::wstring EntryPathKey(std::wstring_view name) {
  std::wstring key;
  key.reserve(name.size());
  size_t start = 0;
  while (start < name.size()) {
    size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = name.size();
    const std::wstring_view part = name.substr(start, end - start);
    if (!IsSameFolder(part)) {
      if (!key.empty()) key += L'\\';
      for (wchar_t c : part) key += UpperLetter(c);
    }
    start = end + 1;
  }
  return key;
}

}  // namespace util
