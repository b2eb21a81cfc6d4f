#include "platform/regstore.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/win32/wide_text.h"

// The placement store is the real registry. Nothing is cached: every call goes to the registry.
//
// A key lives under HKEY_LOCAL_MACHINE as designed. Under UAC an ordinary user (and an
// administrator who has not elevated) may not change anything there, and a 64-bit program gets
// no registry virtualization, so such a user's placement goes to the same key under
// HKEY_CURRENT_USER instead. Once a window's key exists there, that copy is the one read and
// written, so what is restored is always what was saved last.
namespace mirut::platform {
namespace {

struct Place {
  HKEY hive = nullptr;  // nullptr: no such place
  std::string prefix;   // below the hive, ending in '\\'; "" for the hive itself
};

struct Root {
  Place machine{HKEY_LOCAL_MACHINE, ""};
  Place user{HKEY_CURRENT_USER, ""};
  std::string text = "HKEY_LOCAL_MACHINE";
};

Root& CurrentRoot() {
  static Root root;
  return root;
}

HKEY Open(const Place& place, const std::string& key) {
  HKEY h = nullptr;
  if (!place.hive) return nullptr;
  const std::optional<std::wstring> path = win32::ToWide(place.prefix + key);
  if (!path || ::RegOpenKeyExW(place.hive, path->c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) {
    return nullptr;
  }
  return h;
}

HKEY Create(const Place& place, const std::string& key) {
  HKEY h = nullptr;
  if (!place.hive) return nullptr;
  const std::optional<std::wstring> path = win32::ToWide(place.prefix + key);
  if (!path || ::RegCreateKeyExW(place.hive, path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return h;
}

std::optional<Place> ParsePlace(const std::string& root) {
  static const std::pair<const char*, HKEY> kHives[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                                       {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}};
  const std::string hive = root.substr(0, root.find('\\'));
  Place p;
  for (const auto& [name, h] : kHives) {
    if (hive == name) p.hive = h;
  }
  if (!p.hive) return std::nullopt;
  p.prefix = hive.size() < root.size() ? root.substr(hive.size() + 1) : "";
  if (!p.prefix.empty() && p.prefix.back() != '\\') p.prefix += '\\';
  return p;
}

}  // namespace

struct Registry::Impl {
  HKEY key = nullptr;
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}
Registry::~Registry() { CloseKey(); }

bool Registry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  const Root& root = CurrentRoot();
  // Full access in every place, even for reading: a key that may be read but not changed is not
  // opened.
  HKEY h = Open(root.user, key);
  if (!h) h = canCreate ? Create(root.machine, key) : Open(root.machine, key);
  if (!h && canCreate) h = Create(root.user, key);
  impl_->key = h;
  return h != nullptr;
}

void Registry::CloseKey() {
  if (impl_->key) ::RegCloseKey(impl_->key);
  impl_->key = nullptr;
}

std::optional<std::int32_t> Registry::ReadInteger(const std::string& name) {
  const std::optional<std::wstring> value = win32::ToWide(name);
  if (!impl_->key || !value) return std::nullopt;
  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD size = sizeof data;
  // The registry hands back whatever is stored; only the type tells a number from text.
  const LONG rc = ::RegQueryValueExW(impl_->key, value->c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(&data), &size);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return std::nullopt;
  return static_cast<std::int32_t>(data);
}

bool Registry::WriteInteger(const std::string& name, std::int32_t value) {
  const std::optional<std::wstring> valueName = win32::ToWide(name);
  if (!impl_->key || !valueName) return false;
  const DWORD data = static_cast<DWORD>(value);
  return ::RegSetValueExW(impl_->key, valueName->c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

std::string Registry::Location() { return CurrentRoot().text + "\\SOFTWARE\\QEV\\MIRUT_E"; }

void Registry::SetRoot(std::string root, std::string userRoot) {
  Root r;
  if (!root.empty()) {
    r.machine = ParsePlace(root).value_or(Place{});
    r.user = userRoot.empty() ? Place{} : ParsePlace(userRoot).value_or(Place{});
    r.text = root;
    if (r.text.back() == '\\') r.text.pop_back();
  }
  CurrentRoot() = std::move(r);
}

}  // namespace mirut::platform
