#pragma once

// A registry key that everyone may read but nobody may change, as HKEY_LOCAL_MACHINE is for an
// ordinary user under UAC: a protected DACL granting Everyone KEY_READ, on the key and on every
// key below it that exists, inherited by those made later. Wine enforces it for as long as the
// prefix's wineserver runs.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <string>
#include <vector>

namespace mirut::test {

// The result of opening path with full access, as the placement store does: ERROR_SUCCESS, or
// the error (5 for a key made read-only here).
inline LONG FullAccessResult(HKEY hive, const std::string& path) {
  HKEY h = nullptr;
  const LONG rc = ::RegOpenKeyExA(hive, path.c_str(), 0, KEY_ALL_ACCESS, &h);
  if (h) ::RegCloseKey(h);
  return rc;
}

// Everyone gets access (KEY_READ or KEY_ALL_ACCESS) on hive\path and every existing key below
// it. False when a DACL could not be set.
inline bool SetEveryoneAccess(HKEY hive, const std::string& path, DWORD access) {
  HKEY h = nullptr;
  if (::RegOpenKeyExA(hive, path.c_str(), 0, READ_CONTROL | WRITE_DAC | KEY_ENUMERATE_SUB_KEYS, &h) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (::RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, size);
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  bool ok = ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) != FALSE;
  PACL acl = nullptr;
  if (ok) {
    EXPLICIT_ACCESSA ea{};
    ea.grfAccessPermissions = access;
    ea.grfAccessMode = SET_ACCESS;
    ea.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ea.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    ea.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    ok = ::SetEntriesInAclA(1, &ea, nullptr, &acl) == ERROR_SUCCESS &&
         ::SetSecurityInfo(h, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
  }
  if (acl) ::LocalFree(acl);
  if (everyone) ::FreeSid(everyone);
  ::RegCloseKey(h);
  for (const std::string& child : children) ok = SetEveryoneAccess(hive, path + "\\" + child, access) && ok;
  return ok;
}

}  // namespace mirut::test
