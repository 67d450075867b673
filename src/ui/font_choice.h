// Which face, height and weight each shared font has on which system. Pure
// table; the drawing resources create the fonts from it.
#ifndef VYN_UI_FONT_CHOICE_H_
#define VYN_UI_FONT_CHOICE_H_

#include <string>

namespace ui {

enum class FontKind {
  kDefault,
  kDefaultBold,
  kBigBold,
  kBig,
  kSmall,
  kSmaller,
  kUnderlined,
};

struct FontSpec {
  std::wstring face;
  int height = 0;      // positive logical units
  int weight = 0;      // 0 (FW_DONTCARE) or 700 (FW_BOLD)
  bool underline = false;
  bool operator==(const FontSpec&) const = default;
};

// |chinese|: the system's default language is 2052. |newer|: the version
// query reported NT 6.0 to 6.3 or 10; everything else counts as XP.
FontSpec FontSpecFor(FontKind kind, bool chinese, bool newer);

}  // namespace ui

#endif  // VYN_UI_FONT_CHOICE_H_
