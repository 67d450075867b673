// libFuzzer target: hostile bytes as a vendor API reply (the envelope every
// reply goes through: jsoncpp with comments allowed, the object root,
// "errNo" read as text), then the reply's data walked as the readers of the
// image list and the offer walk it: members by name, arrays by index, every
// string read as text and every number through the range-checked integer
// read the readers use (jsoncpp's own asInt64() throws for numbers it calls
// integral, such as 1e19).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "net/api/api_reply.h"

namespace {

void Walk(const Json::Value& root) {
  std::vector<const Json::Value*> pending{&root};
  while (!pending.empty()) {
    const Json::Value& value = *pending.back();
    pending.pop_back();
    if (value.isString()) (void)value.asString();
    int64_t number = 0;
    if (value.isNumeric())
      (void)net::ReadIntegerInRange(value, std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max(), &number);
    if (value.isObject()) {
      for (const char* key : {"version", "size", "md5", "url", "state", "SDK"}) (void)value[key].isString();
      for (const auto& name : value.getMemberNames()) pending.push_back(&value[name]);
    } else if (value.isArray()) {
      for (const Json::Value& item : value) pending.push_back(&item);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net::ApiReply reply;
  if (!reply.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  (void)reply.succeeded();
  (void)reply.err_no_is_string();
  Walk(reply.root());
  return 0;
}
