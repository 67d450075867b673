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
constexpr const wchar_t* kUnelevated[] = {L"S-1-1-0", L"S-1-5-32-545"};  // Everyone, Users
// The rights that would let a user rewrite the folder's ACL, take it over
// or delete what it holds regardless of the entries' own rights.
constexpr DWORD kControlRights = WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD;

// Every allowed right |sid| holds through explicit entries of |entries|.
DWORD AllowedRights(const std::vector<Entry>& entries, const wchar_t* sid) {
  DWORD rights = 0;
  for (const Entry& e : entries)
    if (e.sid == sid && e.mode == GRANT_ACCESS) rights |= e.mask;
  return rights;
}

TEST(FolderSecurityTest, MergesModifyForEveryoneAdministratorsAndUsersIntoTheFolderDacl) {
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
    EXPECT_EQ(e->inheritance, DWORD(SUB_CONTAINERS_AND_OBJECTS_INHERIT));
    // Create, change and delete files: everything the product needs.
    EXPECT_EQ(AllowedRights(after, sid) & kModifyFileAccess, kModifyFileAccess);
  }
  EXPECT_EQ(kModifyFileAccess, DWORD(FILE_GENERIC_READ | FILE_GENERIC_WRITE |
                                     FILE_GENERIC_EXECUTE | DELETE));
  for (const wchar_t* sid : kUnelevated)
    EXPECT_EQ(AllowedRights(after, sid), kModifyFileAccess) << util::testing::Narrow(sid);
  // Merged, not replaced: every earlier grantee keeps an entry.
  for (const Entry& old : before)
    EXPECT_NE(Find(after, old.sid.c_str()), nullptr) << util::testing::Narrow(old.sid);
}

// Over a folder that an earlier installer opened with full control, Everyone
// and Users end with Modify alone; other entries stay as they were.
TEST(FolderSecurityTest, EarlierFullControlOfUnelevatedUsersIsNarrowedToModify) {
  struct SidTraits {
    using Type = PSID;
    static PSID Invalid() { return nullptr; }
    static void Free(PSID sid) { ::LocalFree(sid); }
  };
  util::ScopedGeneric<SidTraits> everyone, users, system;
  ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-1-0", everyone.receive()));
  ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-32-545", users.receive()));
  ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-18", system.receive()));
  EXPLICIT_ACCESSW earlier[3] = {};
  PSID sids[] = {everyone.get(), users.get(), system.get()};
  for (int i = 0; i < 3; ++i) {
    earlier[i].grfAccessPermissions = 0x1F01FF;  // full control
    earlier[i].grfAccessMode = GRANT_ACCESS;
    earlier[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    earlier[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    earlier[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i]);
  }
  PACL old_dacl = nullptr;
  ASSERT_EQ(::SetEntriesInAclW(3, earlier, nullptr, &old_dacl), DWORD(ERROR_SUCCESS));
  util::ScopedLocalMem old_owner(old_dacl);

  util::ScopedLocalMem merged;
  ASSERT_TRUE(MergeInstallFolderGrants(old_dacl, &merged));
  const std::vector<Entry> after = ExplicitEntries(static_cast<PACL>(merged.get()));
  for (const wchar_t* sid : kUnelevated) {
    EXPECT_EQ(AllowedRights(after, sid), kModifyFileAccess) << util::testing::Narrow(sid);
    EXPECT_EQ(AllowedRights(after, sid) & kControlRights, 0u);
  }
  EXPECT_EQ(AllowedRights(after, L"S-1-5-18"), DWORD(0x1F01FF));  // not ours to change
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
