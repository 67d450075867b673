#include "vynpack/download_request.h"

#include <cwchar>
#include <utility>

#include "util/text_convert.h"

namespace vynpack {
namespace {

constexpr wchar_t kUrlOption[] = L"-url:";
constexpr wchar_t kSizeOption[] = L"-size:";
constexpr wchar_t kPathOption[] = L"-downloadpath:";
constexpr wchar_t kSilenceOption[] = L"-silence";

bool TakeValue(const std::wstring& arg, const wchar_t* option, std::wstring* value) {
  size_t length = std::wcslen(option);
  if (arg.compare(0, length, option) != 0) return false;
  *value = arg.substr(length);
  // CommandLineToArgvW already removed the quotes of -url:"..."; a caller
  // that passes the raw text may still have them.
  if (value->size() >= 2 && value->front() == L'"' && value->back() == L'"')
    *value = value->substr(1, value->size() - 2);
  return true;
}

}  // namespace

bool IsDownloadCommandLine(const std::vector<std::wstring>& args) {
  std::wstring value;
  for (const std::wstring& arg : args) {
    if (TakeValue(arg, kUrlOption, &value) || TakeValue(arg, kSizeOption, &value) ||
        TakeValue(arg, kPathOption, &value))
      return true;
  }
  return false;
}

bool ParseDownloadRequest(const std::vector<std::wstring>& args, DownloadRequest* request,
                          std::string* error) {
  *request = DownloadRequest();
  std::wstring url, size, path;
  bool have_url = false, have_size = false, have_path = false;
  // Each option once, nothing else: the installer that starts this process
  // elevated writes exactly four arguments, so anything more means a value
  // broke out of its quotation marks (an address holding one) and is
  // trying to name another file or size.
  auto once = [error](bool* seen, const char* option) {
    if (*seen) *error = std::string("repeated option ") + option;
    return !std::exchange(*seen, true);
  };
  for (const std::wstring& arg : args) {
    std::wstring value;
    bool fresh = true;
    if (TakeValue(arg, kUrlOption, &value)) {
      fresh = once(&have_url, "-url:");
      url = value;
    } else if (TakeValue(arg, kSizeOption, &value)) {
      fresh = once(&have_size, "-size:");
      size = value;
    } else if (TakeValue(arg, kPathOption, &value)) {
      fresh = once(&have_path, "-downloadpath:");
      path = value;
    } else if (arg == kSilenceOption) {
      fresh = once(&request->silence, "-silence");
    } else {
      *error = "unknown argument " + util::WideToUtf8(arg);
      return false;
    }
    if (!fresh) return false;
  }
  if (url.empty()) {
    *error = "no -url:";
    return false;
  }
  if (path.empty()) {
    *error = "no -downloadpath:";
    return false;
  }
  if (!have_size || size.empty() || size.size() > 10 ||
      size.find_first_not_of(L"0123456789") != std::wstring::npos) {
    *error = "-size: is not a decimal number";
    return false;
  }
  uint64_t bytes = std::wcstoull(size.c_str(), nullptr, 10);
  if (bytes == 0 || bytes > 0xFFFFFFFFull) {
    *error = "-size: out of range (1 to 4294967295)";
    return false;
  }
  request->url = util::WideToUtf8(url);
  request->size = bytes;
  request->path = path;
  return true;
}

}  // namespace vynpack
