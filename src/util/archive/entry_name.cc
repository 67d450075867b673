#include "util/archive/entry_name.h"

namespace util {
namespace {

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

}  // namespace

bool IsSafeEntryName(std::wstring_view name) {
  if (name.empty() || name[0] == L'\\' || name[0] == L'/') return false;
  if (name.size() >= 2 && name[1] == L':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = name.size();
    if (ClimbsOut(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace util
