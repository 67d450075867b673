// libFuzzer target: hostile bytes as a prompt file (the INI text of the
// language's prompt resource): every key looked up, every value cut to the
// loader's 1023 bytes, plus lookups with names taken from the input itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/prompt_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view ini(reinterpret_cast<const char*>(data), size);
  for (const std::string& value : app::ParsePromptIni(ini)) {
    const std::string cut = app::CutUtf8(value, 1023);
    if (cut.size() > 1023 || value.compare(0, cut.size(), cut) != 0) abort();
  }
  // A section and key named by the input's first bytes.
  const size_t split = size ? data[0] % (size + 1) : 0;
  (void)app::ReadIniValue(ini, ini.substr(0, split / 2), ini.substr(split / 2, split / 2), 1023);
  return 0;
}
