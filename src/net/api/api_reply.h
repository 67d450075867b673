// The JSON envelope of every vendor API reply the installer reads:
//   {"errNo": "0", "retMsg": "...", "retData": {...} or [...]}
// A reply counts only when it parses (comments allowed), its root is an
// object and "errNo", read as text, is "0"; only then is "retData" looked at.
// What a failed reply means is the caller's business.
#ifndef VYN_NET_API_API_REPLY_H_
#define VYN_NET_API_API_REPLY_H_

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// The longest reply text Parse reads (the image list, the largest reply, is
// a few hundred bytes).
constexpr size_t kMaxApiReplyBytes = size_t(1) << 20;

class ApiReply {
 public:
  // Parses |text|. Returns false when it is longer than kMaxApiReplyBytes,
  // not JSON or its root is not an object; the accessors then describe an
  // empty reply.
  [[nodiscard]] bool Parse(std::string_view text);

  // "errNo" as text: a string as it is, a number in decimal ("0" for 0),
  // true/false, and the empty text when missing or not a scalar.
  const std::string& err_no() const { return err_no_; }
  // Whether "errNo" is a JSON string (the configuration query insists).
  bool err_no_is_string() const { return err_no_is_string_; }
  // Parsed, and "errNo" reads as "0".
  bool succeeded() const { return parsed_ && err_no_ == "0"; }
  // "retMsg" when it is a string, else empty.
  const std::string& ret_msg() const { return ret_msg_; }
  // "retData" (null when missing).
  const Json::Value& ret_data() const { return root_["retData"]; }
  const Json::Value& root() const { return root_; }

 private:
  bool parsed_ = false;
  Json::Value root_;
  std::string err_no_;
  bool err_no_is_string_ = false;
  std::string ret_msg_;
};

// Reads a number of a reply as an integer in [min, max] without jsoncpp's
// own conversions, which throw (or abort) for a value beyond their type:
// jsoncpp counts 18446744073709551615 and 1e19 as integral, and asInt64()
// then throws on whichever thread reads the reply. True and |*out| set for
// an integer, or a real with no fraction, inside the range; false (|*out|
// untouched) for anything else: out of range, a fraction, not a number.
[[nodiscard]] bool ReadIntegerInRange(const Json::Value& value, int64_t min, int64_t max,
                                      int64_t* out);

// Shorthand for the common rule: Parse(text) && succeeded().
[[nodiscard]] bool CheckApiReply(std::string_view text, ApiReply* reply);

}  // namespace net

#endif  // VYN_NET_API_API_REPLY_H_
