/*
 * Adds Modify grants for Everyone, Administrators and Users to a folder's existing DACL and writes
 * the result back. SecureInstallFolder checks that the path is a directory and reads its DACL with
 * GetNamedSecurityInfoW. It hands that DACL to MergeInstallFolderGrants, which builds the
 * well-known SIDs with MakeSid and merges the grants with SetEntriesInAclW. SecureInstallFolder
 * then applies the merged list. SIDs and returned buffers are held by scoped owners.
 */
#include "installer/folder_security.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "util/scoped_handle.h"

namespace installer {
namespace {

// Lets ScopedGeneric own SIDs from AllocateAndInitializeSid, which are released with FreeSid.
struct SidTraits {
  using Type = PSID;
  static PSID Invalid() { return nullptr; }
  static void Free(PSID sid) { ::FreeSid(sid); }
};
using ScopedSid = util::ScopedGeneric<SidTraits>;

// |count| is the number of sub-authorities used, so |second| is ignored when it is 1. Returns an
// empty holder when allocation fails.
ScopedSid MakeSid(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD first, DWORD second) {
  ScopedSid sid;
  if (!::AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0,
                                  sid.receive()))
    return {};
  return sid;
}

}  // namespace

bool MergeInstallFolderGrants(PACL existing, util::ScopedLocalMem* merged) {
  // Cleared first so a failed merge leaves |merged| empty.
  merged->reset();
  // SET_ACCESS replaces the trustee's explicit entries (an earlier full
  // control among them); GRANT_ACCESS adds to what the trustee has.
  struct Grantee {
    ScopedSid sid;
    ACCESS_MODE mode;
  } grantees[] = {
      {MakeSid(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID, 0), SET_ACCESS},
      {MakeSid(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS),
       GRANT_ACCESS},
      {MakeSid(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS),
       SET_ACCESS},
  };
  std::vector<EXPLICIT_ACCESSW> grants;
  for (const Grantee& grantee : grantees) {
    const ScopedSid& sid = grantee.sid;
    // A grantee whose SID could not be made gets no entry.
    if (!sid) continue;
    EXPLICIT_ACCESSW grant = {};
    grant.grfAccessPermissions = kModifyFileAccess;
    grant.grfAccessMode = grantee.mode;
    grant.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // The pointer borrows from |grantees|, which outlives the SetEntriesInAclW call below.
    grant.Trustee.ptstrName = static_cast<LPWSTR>(sid.get());
    grants.push_back(grant);
  }

  PACL new_dacl = nullptr;
  // The returned list must be released with LocalFree, so it goes into the ScopedLocalMem holder.
  if (::SetEntriesInAclW(ULONG(grants.size()), grants.data(), existing, &new_dacl) !=
      ERROR_SUCCESS)
    return false;
  merged->reset(new_dacl);
  return true;
}

bool SecureInstallFolder(const std::wstring& folder) {
  if (folder.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;

  PACL old_dacl = nullptr;
  util::ScopedLocalMem descriptor;
  // old_dacl points into |descriptor|, so |descriptor| must stay alive until the merge below has
  // read it.
  if (::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &old_dacl, nullptr,
                              reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.receive())) !=
      ERROR_SUCCESS)
    return false;

  util::ScopedLocalMem new_dacl;
  if (!MergeInstallFolderGrants(old_dacl, &new_dacl)) return false;
  // Only the DACL is written; owner, group and SACL are passed as null and are left as they are.
  return ::SetNamedSecurityInfoW(const_cast<LPWSTR>(folder.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 static_cast<PACL>(new_dacl.get()),
                                 nullptr) == ERROR_SUCCESS;
}

}  // namespace installer
