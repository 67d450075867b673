#include "installer/folder_security.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"

namespace util::testing {
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
}  // namespace util::testing

namespace installer {
namespace {

// The explicit entries of |dacl|.
struct Entry {
  std::wstring sid;
  DWORD mask;
  DWORD inheritance;
  ACCESS_MODE mode;
};
std::vector<Entry> ExplicitEntries(PACL dacl) {
  std::vector<Entry> entries;
  ULONG count = 0;
  EXPLICIT_ACCESSW* list = nullptr;
  if (!dacl || ::GetExplicitEntriesFromAclW(dacl, &count, &list) != ERROR_SUCCESS) return entries;
  util::ScopedLocalMem list_owner(list);
  for (ULONG i = 0; i < count; ++i) {
    wchar_t* text = nullptr;
    std::wstring sid;
    if (list[i].Trustee.TrusteeForm == TRUSTEE_IS_SID &&
        ::ConvertSidToStringSidW(static_cast<PSID>(list[i].Trustee.ptstrName), &text)) {
      sid = text;
      ::LocalFree(text);
    }
    entries.push_back({sid, list[i].grfAccessPermissions, list[i].grfInheritance,
                       list[i].grfAccessMode});
  }
  return entries;
}

// The folder's DACL as the system reports it.
struct FolderDacl {
  util::ScopedLocalMem descriptor;
  PACL dacl = nullptr;
};
FolderDacl ReadDacl(const std::wstring& path) {
  FolderDacl d;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &d.dacl, nullptr,
                              reinterpret_cast<PSECURITY_DESCRIPTOR*>(d.descriptor.receive())) !=
      ERROR_SUCCESS)
    d.dacl = nullptr;
  return d;
}

const Entry* Find(const std::vector<Entry>& entries, const wchar_t* sid) {
  for (const Entry& e : entries)
    if (e.sid == sid && e.mode == GRANT_ACCESS) return &e;
  return nullptr;
}

constexpr const wchar_t* kGrantees[] = {L"S-1-1-0", L"S-1-5-32-544", L"S-1-5-32-545"};

TEST(FolderSecurityTest, MergesFullControlForEveryoneAdministratorsAndUsersIntoTheFolderDacl) {
  util::testing::ScopedTempDir temp;
  const std::wstring folder = temp.Join(L"Vyn Folder");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  FolderDacl existing = ReadDacl(folder);
  ASSERT_NE(existing.dacl, nullptr);
  const std::vector<Entry> before = ExplicitEntries(existing.dacl);

  util::ScopedLocalMem merged;
  ASSERT_TRUE(MergeInstallFolderGrants(existing.dacl, &merged));
  const std::vector<Entry> after = ExplicitEntries(static_cast<PACL>(merged.get()));
  for (const wchar_t* sid : kGrantees) {
    const Entry* e = Find(after, sid);
    ASSERT_NE(e, nullptr) << "no grant for " << util::testing::Narrow(sid);
    EXPECT_EQ(e->mask, kFullFileAccess);
    EXPECT_EQ(e->inheritance, DWORD(SUB_CONTAINERS_AND_OBJECTS_INHERIT));
  }
  // Merged, not replaced: every earlier grantee keeps an entry.
  for (const Entry& old : before)
    EXPECT_NE(Find(after, old.sid.c_str()), nullptr) << util::testing::Narrow(old.sid);
}

TEST(FolderSecurityTest, AppliedDaclLetsEveryoneWriteTheFolder) {
  util::testing::ScopedTempDir temp;
  const std::wstring folder = temp.Join(L"Vyn Folder");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(SecureInstallFolder(folder));
  // Wine keeps what the POSIX mode bits can say, so Everyone's entry is the
  // part that shows on a real folder: it must now allow writing and adding.
  FolderDacl applied = ReadDacl(folder);
  const Entry* everyone = Find(ExplicitEntries(applied.dacl), L"S-1-1-0");
  ASSERT_NE(everyone, nullptr);
  EXPECT_EQ(everyone->mask & (FILE_WRITE_DATA | FILE_ADD_SUBDIRECTORY | FILE_EXECUTE),
            DWORD(FILE_WRITE_DATA | FILE_ADD_SUBDIRECTORY | FILE_EXECUTE));
}

TEST(FolderSecurityTest, RefusesAnEmptyPathAFileAndAMissingFolder) {
  util::testing::ScopedTempDir temp;
  const std::wstring file = temp.Join(L"plain.txt");
  ASSERT_TRUE(util::testing::WriteTextFile(file, "x"));
  EXPECT_FALSE(SecureInstallFolder(L""));
  EXPECT_FALSE(SecureInstallFolder(file));
  EXPECT_FALSE(SecureInstallFolder(temp.Join(L"missing")));
}

}  // namespace
}  // namespace installer
