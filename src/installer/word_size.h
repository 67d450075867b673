// Whether the system is 64-bit: selects "SOFTWARE\Wow6432Node\" for the
// registration keys, the 64-bit graphics probe and the 64-bit quit tool.
//
// A 64-bit process answers at once: IsWow64Process reports false for it, so
// asking WOW64 alone would call a 64-bit system 32-bit. A 32-bit process asks
// IsWow64Process (looked up at run time) up to five times, 100 ms apart.
//
// Threading: any thread; no state is kept.
#ifndef VYN_INSTALLER_WORD_SIZE_H_
#define VYN_INSTALLER_WORD_SIZE_H_

namespace installer {

// The rule itself: 64-bit when the process is 64-bit or WOW64 says so.
constexpr bool IsSixtyFourBitSystem(bool process_is_64bit, bool running_under_wow64) {
  return process_is_64bit || running_under_wow64;
}

// Stores the verdict in |is_64bit|. False, with |is_64bit| unchanged, only
// when a 32-bit process cannot ask WOW64 at all (the session then ends with
// the "64error" text).
[[nodiscard]] bool DetectWordSize(bool* is_64bit);

}  // namespace installer

#endif  // VYN_INSTALLER_WORD_SIZE_H_
