/*
 * Picks the face, height, weight, underline and character set of each shared font kind from three
 * facts about the system and the texts. Thai on newer systems takes the kind's non-Chinese spec
 * and swaps in a Thai face and character set; every other case is decided by one switch on the
 * kind.
 */
#include "ui/drawing/font_choice.h"

namespace ui {
namespace {

constexpr int kBold = 700;
const wchar_t kTahoma[] = L"Tahoma";
const wchar_t kYaHei[] = L"Microsoft YaHei";
const wchar_t kYaHeiChinese[] = L"\x5FAE\x8F6F\x96C5\x9ED1";  // 微软雅黑
const wchar_t kLeelawadeeUi[] = L"Leelawadee UI";
constexpr int kThaiCharset = 222;  // THAI_CHARSET

}  // namespace

FontSpec FontSpecFor(FontKind kind, bool chinese, bool newer, bool thai) {
  if (thai && newer) {
    // Recursing with chinese false keeps the kind's non-Chinese height and weight; thai falls back
    // to its default false there, so the recursion stops after one step.
    FontSpec spec = FontSpecFor(kind, false, newer);
    spec.face = kLeelawadeeUi;
    spec.charset = kThaiCharset;
    return spec;
  }
  switch (kind) {
    case FontKind::kDefault:
      return newer ? FontSpec{kYaHei, 18, 0} : FontSpec{kTahoma, 13, 0};
    case FontKind::kDefaultBold:
      return newer && chinese ? FontSpec{kYaHeiChinese, 18, kBold} : FontSpec{kTahoma, 13, kBold};
    case FontKind::kBigBold:
      return newer ? FontSpec{kYaHei, 21, kBold} : FontSpec{kTahoma, 16, kBold};
    case FontKind::kBig:
      return newer ? FontSpec{kYaHei, 21, 0} : FontSpec{kTahoma, 16, 0};
    case FontKind::kSmall:
      // Outside Chinese the small font is Tahoma 10 bold on every system, newer or not.
      if (!chinese) return {kTahoma, 10, kBold};
      return newer ? FontSpec{kYaHeiChinese, 16, 0} : FontSpec{kTahoma, 10, 0};
    case FontKind::kSmaller:
      return newer && chinese ? FontSpec{kYaHeiChinese, 15, kBold} : FontSpec{kTahoma, 11, kBold};
    case FontKind::kUnderlined:
      return newer && chinese ? FontSpec{kYaHeiChinese, 18, 0, true} : FontSpec{kTahoma, 13, 0, true};
  }
  return {kTahoma, 13, 0};
}

}  // namespace ui
