// WinVerifyTrust, as Windows checks a download or the UAC prompt does, over
// the signed executables of the test build, with the build's test CA in the
// prefix's LocalMachine\Root store: the signatures are trusted, a file with
// one byte changed is not.
#include <windows.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "util/scoped_handle.h"

namespace vyn_trust_test {
namespace {

namespace fs = std::filesystem;

struct CertStoreTraits {
  using Type = HCERTSTORE;
  static HCERTSTORE Invalid() { return nullptr; }
  static void Free(HCERTSTORE s) { ::CertCloseStore(s, 0); }
};
struct CertContextTraits {
  using Type = PCCERT_CONTEXT;
  static PCCERT_CONTEXT Invalid() { return nullptr; }
  static void Free(PCCERT_CONTEXT c) { ::CertFreeCertificateContext(c); }
};
using ScopedCertStore = util::ScopedGeneric<CertStoreTraits>;
using ScopedCertContext = util::ScopedGeneric<CertContextTraits>;

fs::path BinDir() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LONG VerifyFile(const fs::path& file) {
  std::wstring name = file.wstring();
  WINTRUST_FILE_INFO info = {};
  info.cbStruct = sizeof(info);
  info.pcwszFilePath = name.c_str();
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

// The test CA in LocalMachine\Root for the life of the object; taken out
// again afterwards so the rest of the prefix sees the store as it was.
class TrustedTestCa {
 public:
  explicit TrustedTestCa(const std::vector<char>& der) {
    store_.reset(::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE,
                                 L"Root"));
    if (!store_) return;
    PCCERT_CONTEXT added = nullptr;
    if (::CertAddEncodedCertificateToStore(store_.get(), X509_ASN_ENCODING,
                                           reinterpret_cast<const BYTE*>(der.data()),
                                           static_cast<DWORD>(der.size()),
                                           CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
      cert_.reset(added);
    }
  }
  ~TrustedTestCa() {
    // CertDeleteCertificateFromStore frees the context it is given.
    if (cert_) ::CertDeleteCertificateFromStore(cert_.release());
  }
  bool added() const { return static_cast<bool>(cert_); }

 private:
  ScopedCertStore store_;
  ScopedCertContext cert_;
};

class WinVerifyTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca_file_ = BinDir().parent_path() / "signing" / "ca.cer";
    if (!fs::exists(ca_file_)) GTEST_SKIP() << "built with a certificate of its own, no test CA";
  }
  fs::path ca_file_;
};

// Wine 8's wintrust checks that a file is signed and that its digest matches,
// but not that the chain ends in a trusted root: a file signed by an unknown
// CA passes too. The chain to the test CA is checked by osslsigncode
// (packaging.signatures); here the CA goes into the root store as Windows
// needs it.
TEST_F(WinVerifyTrustTest, SignedProgramsAreTrusted) {
  TrustedTestCa ca(ReadAll(ca_file_));
  ASSERT_TRUE(ca.added()) << "could not add the test CA: " << ::GetLastError();
  const struct {
    const char* name;
    LONG want;
  } kCases[] = {
      {"VynPack.exe", ERROR_SUCCESS},
      {"VynPackBare.exe", ERROR_SUCCESS},  // what the installer writes as bin\VynPack.exe
      {"CheckGLVersion64.exe", ERROR_SUCCESS},
      {"CheckGLVersion32.exe", ERROR_SUCCESS},
      {"7za.exe", TRUST_E_NOSIGNATURE},  // carried as its maker ships it
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(VerifyFile(BinDir() / c.name), c.want) << c.name;
  }
}

TEST_F(WinVerifyTrustTest, OneChangedByteInThePayloadIsNotTrusted) {
  TrustedTestCa ca(ReadAll(ca_file_));
  ASSERT_TRUE(ca.added());
  std::vector<char> bytes = ReadAll(BinDir() / "VynPack.exe");
  ASSERT_GT(bytes.size(), 1u << 20);
  // The payload is most of the file: the middle lies inside it.
  bytes[bytes.size() / 2] ^= 0x01;
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  fs::path changed = fs::path(temp) / L"vyn_trust_changed.exe";
  {
    std::ofstream out(changed, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(VerifyFile(changed), TRUST_E_BAD_DIGEST);
  fs::remove(changed);
}

}  // namespace
}  // namespace vyn_trust_test
