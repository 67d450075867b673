#include "net/api/api_reply.h"

#include <json/reader.h>

#include <cmath>
#include <memory>

namespace net {
namespace {

// Never calls the throwing conversions of Json::Value on arrays or objects.
std::string ScalarText(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue:
      return value.asString();
    case Json::intValue:
      return std::to_string(value.asLargestInt());
    case Json::uintValue:
      return std::to_string(value.asLargestUInt());
    case Json::realValue:
    case Json::booleanValue:
      return value.asString();
    default:
      return {};
  }
}

}  // namespace

bool ApiReply::Parse(std::string_view text) {
  *this = ApiReply();
  // The parsed tree costs several times the text: a body beyond any real
  // reply is refused before it is read.
  if (text.size() > kMaxApiReplyBytes) return false;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  // No error text: jsoncpp 1.9.5 reads one byte past the end of the input
  // while it formats the error of a text that ends in a comment and "\r"
  // (found by the native fuzzer), and nothing here shows that text.
  if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) return false;
  if (!root.isObject()) return false;
  root_ = std::move(root);
  parsed_ = true;
  const Json::Value& err_no = root_["errNo"];
  err_no_ = ScalarText(err_no);
  err_no_is_string_ = err_no.isString();
  if (root_["retMsg"].isString()) ret_msg_ = root_["retMsg"].asString();
  return true;
}

bool ReadIntegerInRange(const Json::Value& value, int64_t min, int64_t max, int64_t* out) {
  if (min > max) return false;
  int64_t read = 0;
  switch (value.type()) {
    case Json::intValue:
      read = value.asLargestInt();  // held as int64: never throws
      break;
    case Json::uintValue: {
      const uint64_t u = value.asLargestUInt();
      if (max < 0 || u > static_cast<uint64_t>(max)) return false;
      read = static_cast<int64_t>(u);
      break;
    }
    case Json::realValue: {
      const double d = value.asDouble();
      // 2^63 is exact as a double; every double below it and at or above
      // -2^63 converts to int64 without overflow.
      constexpr double kTwoTo63 = 9223372036854775808.0;
      if (!std::isfinite(d) || d < -kTwoTo63 || d >= kTwoTo63 || std::trunc(d) != d) return false;
      read = static_cast<int64_t>(d);
      break;
    }
    default:
      return false;
  }
  if (read < min || read > max) return false;
  *out = read;
  return true;
}

bool CheckApiReply(std::string_view text, ApiReply* reply) {
  return reply->Parse(text) && reply->succeeded();
}

}  // namespace net
