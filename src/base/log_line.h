// LogLine: the fixed buffer in which the log thread builds one line.
//
// 2048 characters of text plus a terminating zero. Each appender writes at
// the position only while the position is below its own limit (room for its
// widest output), and is skipped otherwise. Text is appended whole when it
// fits, else the part that fits is kept and the line is full: every later
// append is skipped. EndLine is the exception: a line always ends with "\n"
// (the buffer keeps one slot for it beside the terminator), so a full line never runs
// into the next one in the file.
#ifndef VYN_BASE_LOG_LINE_H_
#define VYN_BASE_LOG_LINE_H_

#include <cstdint>
#include <string>

namespace simlog {

class LogLine {
 public:
  static constexpr int kCapacity = 2048;

  LogLine() = default;
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;

  LogLine& Append(char value);
  LogLine& Append(int16_t value);
  LogLine& Append(int32_t value);
  LogLine& Append(uint32_t value);
  LogLine& Append(long value);
  LogLine& Append(unsigned long value);
  LogLine& Append(float value);
  LogLine& Append(double value);
  LogLine& Append(long long value);
  LogLine& Append(bool value);
  LogLine& Append(const char* text);  // null appends "NULL"
  LogLine& Append(const std::string& text) { return Append(text.c_str()); }
  // Appends "\n" even to a full line (see above).
  LogLine& EndLine();

  const char* c_str() const { return buffer_; }
  int position() const { return position_; }
  // Moves the write position (tests start at a given point this way).
  void SetPositionForTesting(int position);

 private:
  LogLine& AppendFormatted(int below, int room, const char* format, ...);

  char buffer_[kCapacity + 1] = {};
  int position_ = 0;
};

}  // namespace simlog

#endif  // VYN_BASE_LOG_LINE_H_
