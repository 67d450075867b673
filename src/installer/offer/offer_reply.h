// The offer reply (the vendor API's answer to the offer query) read into
// plain values, and the address check of the tool it names. The reply is
// the network's text; what the flow does with it (show the offer, fetch
// the tool) happens elsewhere, after these checks.
//
// Pure: no system calls (also built natively for the fuzzer).
#ifndef VYN_INSTALLER_OFFER_OFFER_REPLY_H_
#define VYN_INSTALLER_OFFER_OFFER_REPLY_H_

#include <optional>
#include <string>
#include <string_view>

namespace offer {

struct OfferReply {
  // The reply is a JSON object (comments allowed). False: nothing below is
  // set, and the query counts as failed.
  bool parsed = false;
  // "errNo" and "retMsg" when they are text: for the log and tools only.
  std::optional<std::string> err_no;
  std::optional<std::string> ret_msg;
  // "retData" is present (whatever its type). Without it the reply says
  // nothing about the offer.
  bool has_ret_data = false;
  // "retData"."state" is the text "true".
  bool offer_on = false;
  // "retData"."SDK"."url" / "md5" when they are text.
  std::optional<std::string> tool_address;
  std::optional<std::string> tool_checksum;
};

OfferReply ReadOfferReply(std::string_view reply);

// True when |address| is an https address ("https://" and a host), any case.
bool IsHttpsAddress(const std::string& address);

}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_OFFER_REPLY_H_
