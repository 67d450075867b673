// Which face, height and weight each shared font has on which system. Pure
// table; the drawing resources create the fonts from it.
#ifndef VYN_UI_DRAWING_FONT_CHOICE_H_
#define VYN_UI_DRAWING_FONT_CHOICE_H_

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
  int charset = 0;     // ANSI_CHARSET, or THAI_CHARSET (222) for Thai faces
  bool operator==(const FontSpec&) const = default;
};

// |chinese|: the system's default language is 2052. |newer|: the version
// query reported NT 6.0 to 6.3 or 10; everything else counts as XP.
// |thai|: the installer shows Thai texts. Neither YaHei nor Wine's Tahoma
// has Thai letters, and a face that relies on font fallback for them draws
// boxes where no fallback exists (bold and big texts under Wine), so on
// newer systems Thai takes a Thai UI face for every kind, at the kind's own
// height and weight, asking for the Thai character set: where "Leelawadee
// UI" is missing (before Windows 10) the font mapper picks another Thai
// face. XP keeps Tahoma, which has Thai letters there.
FontSpec FontSpecFor(FontKind kind, bool chinese, bool newer, bool thai = false);

}  // namespace ui

#endif  // VYN_UI_DRAWING_FONT_CHOICE_H_
