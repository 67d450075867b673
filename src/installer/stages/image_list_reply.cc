/*
 * Parses an API reply into an ImageList keyed by version. It tells apart a reply that cannot be
 * parsed (false) from one the server refused (true, with accepted false).
 */
#include "installer/stages/image_list_reply.h"

#include <json/value.h>

#include <limits>

#include "net/api/api_reply.h"

namespace stages {

bool ReadImageListReply(const std::string& reply, ImageList* list, bool* accepted) {
  *accepted = false;
  net::ApiReply parsed;
  if (!parsed.Parse(reply)) return false;
  if (!parsed.succeeded()) return true;
  *accepted = true;
  const Json::Value& data = parsed.ret_data();
  // Any other retData type leaves the list untouched. Null iterates as empty, so it clears the
  // list.
  if (!data.isArray() && !data.isNull()) return true;
  list->clear();
  for (const Json::Value& item : data) {
    if (!item.isObject()) continue;
    ImageEntry entry;
    entry.version = item["version"].isString() ? item["version"].asString() : std::string();
    // A size out of range (negative, beyond int64, a fraction) reads as
    // none: the stage then downloads nothing.
    if (!net::ReadIntegerInRange(item["size"], 0, std::numeric_limits<int64_t>::max(), &entry.size))
      entry.size = 0;
    entry.md5 = item["md5"].isString() ? item["md5"].asString() : std::string();
    entry.url = item["url"].isString() ? item["url"].asString() : std::string();
    (*list)[entry.version] = entry;
  }
  return true;
}

}  // namespace stages
