// The installer's twenty-four prompt texts: status lines and messages that
// the session, the machine checks and the dialogs show. They come from the
// language's prompt resource (an INI text, section "INFO", UTF-8 values in
// double quotation marks) or, when the language has none, from the built-in
// set of its language group.
//
// This half is pure (no Windows API): the key table, the INI lookup, the
// byte cut and the built-in sets. prompt_loader.h reads the prompt file.
#ifndef VYN_APP_PROMPT_TEXTS_H_
#define VYN_APP_PROMPT_TEXTS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// In loading order.
enum PromptKey {
  kPromptInstalling,
  kPromptServiceError,
  kPromptRepair,
  kPromptDiskSpace,
  kPromptMemsize,
  kPromptCpuType,
  kPromptSystem,
  kPromptFat,
  kPromptFileDamage,
  kPromptGraphics,
  kPromptResolution,
  kPromptInstalled,
  kPrompt64Error,
  kPromptFileOccupied,  // the last key the built-in sets carry
  kPromptOccupy,
  kPromptAuthority,
  kPromptReboot,
  kPromptCharacter,
  kPromptFreeDisk1,
  kPromptFreeDisk2,
  kPromptBlueScreen,
  kPromptFaqUrl,
  kPromptVbs,
  kPromptVbsUrl,
  kPromptKeyCount
};

inline constexpr int kBuiltInPromptCount = kPromptFileOccupied + 1;
inline constexpr int kPromptGroupCount = 6;
// A value is read into a 1024-byte buffer: at most this many bytes are kept.
inline constexpr size_t kMaxPromptValueBytes = 1023;

// The key the loader asks for ("Installing", ..., "FREEDISK1", "FREEDISK2",
// ..., "VBSUrl"); null outside the table.
const char* PromptKeyName(int key);

using PromptTexts = std::array<std::wstring, kPromptKeyCount>;

// The value of |key| in |section| of the INI text |ini|, as the system's
// profile reader gives it: section and key names match without regard to
// (ASCII) case, the first match wins, blanks around the value are dropped and
// one pair of enclosing quotation marks (double or single) is removed.
// Missing section or key: empty. The bytes are returned unchanged (UTF-8 in,
// UTF-8 out) and cut with CutUtf8 to |max_bytes|.
std::string ReadIniValue(std::string_view ini, std::string_view section, std::string_view key,
                         size_t max_bytes = kMaxPromptValueBytes);

// At most |max_bytes| bytes of |utf8|, never ending inside a multi-byte
// sequence (a cut sequence is dropped whole).
std::string CutUtf8(std::string_view utf8, size_t max_bytes);

// The UTF-8 values of all twenty-four keys of the prompt INI text |ini|
// (section "INFO"); a missing key gives an empty value.
std::array<std::string, kPromptKeyCount> ParsePromptIni(std::string_view ini);

// The built-in text of |key| for language group |group| (0 English,
// 1 Chinese, 2 Korean, 3 Japanese, 4 Vietnamese, 5 Russian); null for keys
// past "Fileoccupied" and for groups outside 0..5.
const wchar_t* BuiltInPromptText(int group, int key);

// Without a prompt file: the first fourteen texts from |group|'s set (a group
// outside 0..5 uses the Chinese set, the default group), "Occupy",
// "Authority", "Character", "FreeDisk1" and "FreeDisk2" emptied, the other
// texts left as they are.
void ApplyBuiltInPromptTexts(int group, PromptTexts& texts);

}  // namespace app

#endif  // VYN_APP_PROMPT_TEXTS_H_
