#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mirut::platform {

// A registry accessor under HKEY_LOCAL_MACHINE with the operations the placement memory needs.
// Keys are always opened with full access: a key that may be read but not changed does not open.
// On Windows a user who may not change HKEY_LOCAL_MACHINE keeps the same keys under
// HKEY_CURRENT_USER: a key that exists there is the one opened, and one that cannot be made
// under HKEY_LOCAL_MACHINE is made there.
class Registry {
 public:
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Key path below the root, separated by '\'. With canCreate the key and its parents are made.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();

  // Fails (nullopt) for a missing value and for one that is not a 32-bit integer (REG_DWORD).
  std::optional<std::int32_t> ReadInteger(const std::string& name);
  // Stores a REG_DWORD. False when no key is open or the value could not be stored.
  bool WriteInteger(const std::string& name, std::int32_t value);

  // Where the values live, for the user's eyes (a file path, or the registry root).
  static std::string Location();

  // Where every key is kept. "" (the default) is the real store: HKEY_LOCAL_MACHINE on Windows,
  // the user's registry.reg on POSIX. Tests point it at a place of their own so that they meet
  // neither the user's placement nor each other: on Windows a full key path such as
  // "HKEY_CURRENT_USER\\Software\\x" below which the keys are made, on POSIX the folder that holds
  // registry.reg. userRoot, on Windows, is where a key goes that root does not let this user
  // change ("": nowhere, once root is given; the default root has HKEY_CURRENT_USER). POSIX keeps
  // one store per user and has no use for it.
  static void SetRoot(std::string root, std::string userRoot = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mirut::platform
