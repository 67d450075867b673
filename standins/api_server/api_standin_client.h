// Test-side view of the vendor API stand-in that the ctest fixture
// "api_standin" runs (api_server.py): its addresses, the files it serves,
// its request log and its test CA.
//
// Tests share one stand-in, possibly in parallel: each test tags its
// requests (the "tag=" switch) with a name of its own and reads back only
// the log entries carrying that tag.
#ifndef VYN_STANDINS_API_SERVER_API_STANDIN_CLIENT_H_
#define VYN_STANDINS_API_SERVER_API_STANDIN_CLIENT_H_

#include <json/value.h>

#include <string>
#include <string_view>
#include <vector>

namespace app {
struct InstallSettings;
}

namespace standin {

class ApiStandin {
 public:
  // The running stand-in, read from its state file on first use. When it is
  // not running, the test fails with a hint and ok() is false.
  static const ApiStandin& Get();

  bool ok() const { return ok_; }

  // Addresses. |switches| is the switch list without the "/_sw/" framing
  // ("tag=x,status=500"); empty means none. |path| starts with "/".
  std::string HttpUrl(std::string_view path, std::string_view switches = {}) const;
  std::string HttpsUrl(std::string_view path, std::string_view switches = {}) const;
  // HTTPS on the port whose certificate names another host.
  std::string WrongNameUrl(std::string_view path, std::string_view switches = {}) const;
  // The address base (scheme, host, port, switches) without a path, as the
  // API base URL setting takes it.
  std::string HttpBase(std::string_view switches = {}) const;
  std::string HttpsBase(std::string_view switches = {}) const;

  // The test CA as a Windows path (for CURLOPT_CAINFO).
  const std::string& ca_file() const { return ca_file_; }
  // A CA that signed none of the stand-in's certificates.
  const std::string& other_ca_file() const { return other_ca_file_; }
  // A file under the served folder ("/files/NAME"), as a Windows path.
  std::wstring ServedFilePath(std::string_view name) const;
  // Writes |bytes| to the served file |name|; false on failure.
  [[nodiscard]] bool WriteServedFile(std::string_view name, std::string_view bytes) const;

  // Log entries whose tag is |tag|, in arrival order.
  std::vector<Json::Value> Requests(std::string_view tag) const;

 private:
  ApiStandin();
  std::string Url(const char* scheme, int port, std::string_view path,
                  std::string_view switches) const;

  bool ok_ = false;
  int http_port_ = 0;
  int https_port_ = 0;
  int wrong_name_port_ = 0;
  std::string ca_file_;
  std::string other_ca_file_;
  std::string log_file_;
  std::string files_dir_;
};

// A tag unique to the running test case, process and call
// ("Suite.Case.1234.3").
std::string UniqueTag();

// Adds the stand-in's test CA to this Wine prefix's LocalMachine\Root store,
// which WinINet trusts for HTTPS. Idempotent.
[[nodiscard]] bool TrustStandinCaForWinInet();

// Puts the demo standard credentials, the ones the stand-in checks signatures
// against, into |settings|, with no overrides.
void UseDemoCredentials(app::InstallSettings& settings);

// The query pairs of a logged request ("params": [[key, value], ...]).
std::vector<std::pair<std::string, std::string>> LoggedPairs(const Json::Value& list);

}  // namespace standin

#endif  // VYN_STANDINS_API_SERVER_API_STANDIN_CLIENT_H_
