/*
 * Turns the offer reply text into an OfferReply, going one level deeper at each step and stopping
 * at the first level that is missing or has the wrong type. A caller can thus tell a reply that is
 * not an object (parsed false) from one without "retData" (has_ret_data false). IsHttpsAddress
 * checks the scheme of the tool address that the reply names.
 */
#include "installer/offer/offer_reply.h"

#include <cctype>
#include <memory>

#include <json/reader.h>
#include <json/value.h>

namespace offer {

OfferReply ReadOfferReply(std::string_view reply) {
  OfferReply result;
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // No error text: jsoncpp 1.9.5 reads past the end of the input while
  // formatting it for some replies (a comment ending in "\r").
  if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, nullptr) ||
      !root.isObject())
    return result;
  result.parsed = true;
  if (root["errNo"].isString()) result.err_no = root["errNo"].asString();
  if (root["retMsg"].isString()) result.ret_msg = root["retMsg"].asString();
  // isMember tests presence only, so a "retData" of null or an array still sets has_ret_data,
  // while the fields below need an object.
  if (!root.isMember("retData")) return result;
  result.has_ret_data = true;
  const Json::Value& data = root["retData"];
  if (!data.isObject()) return result;
  const Json::Value& state = data["state"];
  // Only the JSON string "true" switches the offer on; a JSON boolean true leaves offer_on false.
  result.offer_on = state.isString() && state.asString() == "true";
  const Json::Value& sdk = data["SDK"];
  if (sdk.isObject()) {
    if (sdk["url"].isString()) result.tool_address = sdk["url"].asString();
    if (sdk["md5"].isString()) result.tool_checksum = sdk["md5"].asString();
  }
  return result;
}

bool IsHttpsAddress(const std::string& address) {
  static constexpr char kScheme[] = "https://";
  if (address.size() <= sizeof(kScheme) - 1) return false;
  for (size_t i = 0; i < sizeof(kScheme) - 1; ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace offer
