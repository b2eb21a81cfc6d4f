// Makes a registry key read-only for everyone, as HKEY_LOCAL_MACHINE is for an ordinary user under
// UAC, and says what a full-access open of a key gives, for the start-up check of the release:
//   reg_read_only lock HKLM|HKCU <path>     Everyone: KEY_READ on the key and below it
//   reg_read_only unlock HKLM|HKCU <path>   Everyone: full access again
//   reg_read_only check HKLM|HKCU <path>    prints the error code of a KEY_ALL_ACCESS open
#include <cstdio>
#include <cstring>
#include <string>

#include "support/win32_registry_acl.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HKEY hive = nullptr;
  if (std::strcmp(argv[2], "HKLM") == 0) hive = HKEY_LOCAL_MACHINE;
  if (std::strcmp(argv[2], "HKCU") == 0) hive = HKEY_CURRENT_USER;
  if (!hive) return 2;
  const std::string path = argv[3];
  if (std::strcmp(argv[1], "check") == 0) {
    std::printf("%ld\n", mirut::test::FullAccessResult(hive, path));
    return 0;
  }
  DWORD access = 0;
  if (std::strcmp(argv[1], "lock") == 0) access = KEY_READ;
  if (std::strcmp(argv[1], "unlock") == 0) access = KEY_ALL_ACCESS;
  if (!access) return 2;
  if (!mirut::test::SetEveryoneAccess(hive, path, access)) {
    std::fprintf(stderr, "the DACL of %s\\%s could not be set\n", argv[2], argv[3]);
    return 1;
  }
  return 0;
}
