/*
 * Builds one log line in a fixed buffer. Numeric and bool appenders go through AppendFormatted,
 * which formats into a 512-byte scratch buffer and copies at most |room| characters. Text
 * appenders copy directly and truncate at capacity. EndLine then adds the newline.
 */
#include "base/log_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace simlog {

// Skips the append when the position is at or past |below|. Since below + room never exceeds
// kCapacity, the copy stays inside the text area.
LogLine& LogLine::AppendFormatted(int below, int room, const char* format, ...) {
  if (position_ >= below) return *this;
  char text[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // A formatting error or empty output appends nothing.
  if (n <= 0) return *this;
  // At most |room| characters, as a bounded formatter into the line would.
  n = std::min({n, room, static_cast<int>(sizeof(text)) - 1});
  std::memcpy(buffer_ + position_, text, n);
  position_ += n;
  return *this;
}

// Each limit is kCapacity minus its room, sized for the widest value: int32 gets 11 for
// "-2147483648", so 2048 - 11 = 2037.
LogLine& LogLine::Append(char value) { return AppendFormatted(2046, 2, "%c", value); }
LogLine& LogLine::Append(int16_t value) { return AppendFormatted(2042, 6, "%d", value); }
LogLine& LogLine::Append(int32_t value) { return AppendFormatted(2037, 11, "%d", value); }
LogLine& LogLine::Append(uint32_t value) { return AppendFormatted(2037, 11, "%u", value); }
LogLine& LogLine::Append(long value) { return AppendFormatted(2036, 12, "%ld", value); }
LogLine& LogLine::Append(unsigned long value) { return AppendFormatted(2036, 12, "%lu", value); }
LogLine& LogLine::Append(float value) { return AppendFormatted(2028, 20, "%f", static_cast<double>(value)); }
LogLine& LogLine::Append(double value) { return AppendFormatted(2023, 25, "%f", value); }
LogLine& LogLine::Append(long long value) { return AppendFormatted(2028, 20, "%lld", value); }
LogLine& LogLine::Append(bool value) { return AppendFormatted(2042, 6, "%s", value ? "true" : "false"); }

LogLine& LogLine::Append(const char* text) {
  // "NULL" takes 4 characters; its room of 5 gives the limit 2043.
  if (text == nullptr) return AppendFormatted(2043, 5, "%s", "NULL");
  if (position_ >= kCapacity) return *this;
  size_t n = std::strlen(text);
  if (n < static_cast<size_t>(kCapacity - position_)) {
    std::memcpy(buffer_ + position_, text, n);
    position_ += static_cast<int>(n);
    return *this;
  }
  // Keep what fits (the bound includes the terminating zero); the line is full.
  size_t keep = static_cast<size_t>(kCapacity - position_ - 1);
  std::memcpy(buffer_ + position_, text, keep);
  buffer_[position_ + keep] = '\0';
  position_ = kCapacity;
  return *this;
}

LogLine& LogLine::EndLine() {
  // A normal append needs two free slots, one for '\n' and one for the terminator, so position
  // 2046 still qualifies.
  if (position_ < kCapacity - 1) return Append("\n");
  // Full: the break takes the last text slot so the terminator still fits.
  buffer_[kCapacity - 1] = '\n';
  buffer_[kCapacity] = '\0';
  position_ = kCapacity;
  return *this;
}

void LogLine::SetPositionForTesting(int position) {
  // The prefix is filled with 'x' so that c_str shows text up to the new position.
  position_ = std::clamp(position, 0, static_cast<int>(kCapacity));
  std::memset(buffer_, 'x', position_);
}

}  // namespace simlog
