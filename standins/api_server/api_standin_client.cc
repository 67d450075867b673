#include "standins/api_server/api_standin_client.h"

#include "app/install_settings.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>
#include <json/reader.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>

#include "util/text_convert.h"

namespace standin {
namespace {

// The stand-in writes Unix paths; Wine maps the root to drive Z:.
std::string WindowsPath(const std::string& unix_path) {
  // "/tmp/s/ca.pem" becomes "Z:\tmp\s\ca.pem"; an empty path gives just "Z:".
  std::string path = "Z:" + unix_path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

bool ParseJson(const std::string& text, Json::Value* out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), out, &errors);
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened yields empty text, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

const ApiStandin& ApiStandin::Get() {
  static const ApiStandin* standin = new ApiStandin();
  EXPECT_TRUE(standin->ok()) << "the API stand-in is not running; ctest starts it (fixture "
                                "api_standin), or run: python3 standins/api_server/api_server.py "
                                "start --state-dir build/x64/standin/api";
  return *standin;
}

ApiStandin::ApiStandin() {
  Json::Value state;
  // Unreadable text, bad JSON or a non-object root leaves every field at its default and ok_
  // false.
  if (!ParseJson(ReadWholeFile(WindowsPath(VYN_API_STANDIN_STATE)), &state) || !state.isObject())
    return;
  http_port_ = state["http_port"].asInt();
  https_port_ = state["https_port"].asInt();
  wrong_name_port_ = state["wrong_name_port"].asInt();
  ca_file_ = WindowsPath(state["ca_file"].asString());
  other_ca_file_ = WindowsPath(state["other_ca_file"].asString());
  log_file_ = WindowsPath(state["log_file"].asString());
  files_dir_ = WindowsPath(state["files_dir"].asString());
  // Only the two main ports decide ok_; a missing wrong_name_port reads as 0 and a missing path as
  // "Z:".
  ok_ = http_port_ > 0 && https_port_ > 0;
}

std::string ApiStandin::Url(const char* scheme, int port, std::string_view path,
                            std::string_view switches) const {
  // Plain HTTP goes to the address the stand-in listens on; TLS needs the
  // name its certificate carries.
  std::string url = std::string(scheme) + "://" +
                    (std::string_view(scheme) == "http" ? "127.0.0.1" : "localhost") + ":" +
                    std::to_string(port);
  if (!switches.empty()) {
    url += "/_sw/";
    url += switches;
  }
  url += path;
  return url;
}

std::string ApiStandin::HttpUrl(std::string_view path, std::string_view switches) const {
  return Url("http", http_port_, path, switches);
}
std::string ApiStandin::HttpsUrl(std::string_view path, std::string_view switches) const {
  return Url("https", https_port_, path, switches);
}
std::string ApiStandin::WrongNameUrl(std::string_view path, std::string_view switches) const {
  return Url("https", wrong_name_port_, path, switches);
}
std::string ApiStandin::HttpBase(std::string_view switches) const {
  return HttpUrl("", switches);
}
std::string ApiStandin::HttpsBase(std::string_view switches) const {
  return HttpsUrl("", switches);
}

std::wstring ApiStandin::ServedFilePath(std::string_view name) const {
  std::string path = files_dir_ + "\\" + std::string(name);
  // Slashes inside |name| become backslashes too, so "a/b.bin" lands in a subfolder "a".
  for (char& c : path)
    if (c == '/') c = '\\';
  return util::Utf8ToWide(path);
}

bool ApiStandin::WriteServedFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(util::WideToUtf8(ServedFilePath(name)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves failbit set, so the flushed stream converts to false.
  return static_cast<bool>(out.flush());
}

std::vector<Json::Value> ApiStandin::Requests(std::string_view tag) const {
  std::vector<Json::Value> found;
  // Lines that do not parse as JSON are skipped rather than ending the scan.
  std::istringstream lines(ReadWholeFile(log_file_));
  std::string line;
  while (std::getline(lines, line)) {
    Json::Value entry;
    if (ParseJson(line, &entry) && entry["tag"].asString() == tag) found.push_back(entry);
  }
  return found;
}

std::string UniqueTag() {
  static std::atomic<int> counter{0};
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the name part is "test".
  std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : tag)
    if (c == '/' || c == ',' || c == '=' || c == '?' || c == '&') c = '.';
  // The process id separates parallel test processes; the counter, starting at 1, separates calls
  // within one.
  return tag + "." + std::to_string(::GetCurrentProcessId()) + "." + std::to_string(++counter);
}

bool TrustStandinCaForWinInet() {
  std::string pem = ReadWholeFile(ApiStandin::Get().ca_file());
  if (pem.empty()) return false;
  DWORD der_size = 0;
  // With no buffer this call only reports the decoded size.
  if (!::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &der_size,
                              nullptr, nullptr))
    return false;
  std::string der(der_size, '\0');
  if (!::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(der.data()), &der_size, nullptr, nullptr))
    return false;
  HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                     CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return false;
  // Replacing an existing copy lets repeated calls succeed.
  BOOL added = ::CertAddEncodedCertificateToStore(
      store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), der_size,
      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  ::CertCloseStore(store, 0);
  return added != FALSE;
}

std::vector<std::pair<std::string, std::string>> LoggedPairs(const Json::Value& list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each element is a two-item [key, value] array; order and duplicates are kept.
  for (const Json::Value& pair : list) pairs.emplace_back(pair[0].asString(), pair[1].asString());
  return pairs;
}

void UseDemoCredentials(app::InstallSettings& settings) {
  settings.api_access_token = "DE0000000000000000000000000000A1";
  settings.api_access_secret = "DE0000000000000000000000000000A3";
  settings.api_token_override.clear();
  settings.api_secret_override.clear();
}

}  // namespace standin
