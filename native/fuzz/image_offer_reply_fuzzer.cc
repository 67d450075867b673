// libFuzzer target: hostile bytes as the image list reply and as the offer
// reply, read by the installer's own readers. Every image entry whose
// address the stage would accept is put on the downloader's command line
// as the stage builds it; split as the system splits it, the downloader's
// parser must read back exactly that address, size and file, or refuse a
// size out of its range: an accepted address must never add or change an
// option of the elevated downloader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "argv_split.h"
#include "installer/companion_commands.h"
#include "installer/offer/offer_reply.h"
#include "installer/stages/image_list_reply.h"
#include "util/text_convert.h"
#include "vynpack/download_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);

  stages::ImageList list;
  bool accepted = false;
  if (stages::ReadImageListReply(reply, &list, &accepted) && accepted) {
    const std::wstring downloader = L"C:\\Program Files\\Vyn\\bin\\VynPack.exe";
    const std::wstring file = L"C:\\Users\\\u0141ukasz\\AppData\\Local\\Vyn\\rom_update\\base7-disk_temp";
    for (const auto& [version, entry] : list) {
      const std::wstring url = util::Utf8ToWide(entry.url);
      if (entry.size <= 0 || !installer::IsAcceptableDownloadAddress(url)) continue;
      const std::wstring command =
          installer::DownloaderCommand(downloader, url, static_cast<uint64_t>(entry.size), file);
      vynpack::DownloadRequest request;
      std::string error;
      const bool parsed = vynpack::ParseDownloadRequest(fuzz::SplitArguments(command), &request, &error);
      const bool in_range = static_cast<uint64_t>(entry.size) <= 0xFFFFFFFFull;
      if (parsed != in_range) abort();
      if (parsed && (util::Utf8ToWide(request.url) != url || request.path != file ||
                     request.size != static_cast<uint64_t>(entry.size) || !request.silence))
        abort();
    }
  }

  const offer::OfferReply offer_reply = offer::ReadOfferReply(reply);
  if (offer_reply.tool_address) (void)offer::IsHttpsAddress(*offer_reply.tool_address);
  return 0;
}
