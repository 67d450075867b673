// libFuzzer target: hostile arguments (NUL-separated UTF-8 pieces, as argv
// holds them) for the two command-line readers of VynPack.exe: the
// installer's options and the download mode's request. A request the
// download mode accepts has an address, a file and a size from 1 to
// 4 GiB - 1, and took each option once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/command_line_options.h"
#include "app/install_settings.h"
#include "argv_split.h"
#include "vynpack/download_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::wstring> args = fuzz::ArgumentsFromBytes(data, size);

  app::InstallSettings settings;
  app::ApplyCommandLineOptions(args, settings);
  for (const std::wstring* value : {&settings.install_path_option, &settings.output_path,
                                    &settings.pixel_tag, &settings.start_command,
                                    &settings.start_package, &settings.engine_version}) {
    if (value->size() >= app::kOptionBufferChars) abort();
  }

  (void)vynpack::IsDownloadCommandLine(args);
  vynpack::DownloadRequest request;
  std::string error;
  if (vynpack::ParseDownloadRequest(args, &request, &error)) {
    if (request.url.empty() || request.path.empty() || request.size == 0 ||
        request.size > 0xFFFFFFFFull || args.size() > 4)
      abort();
  } else if (error.empty()) {
    abort();
  }
  return 0;
}
