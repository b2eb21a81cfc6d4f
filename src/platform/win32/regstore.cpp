#include "platform/regstore.h"

#include <windows.h>

#include <string>
#include <utility>

// The placement store is the real registry. Nothing is cached: every call goes to the registry.
namespace mirut::platform {
namespace {

struct Root {
  HKEY hive = HKEY_LOCAL_MACHINE;
  std::string prefix;  // below the hive, ending in '\\'; "" for the hive itself
  std::string text = "HKEY_LOCAL_MACHINE";
};

Root& CurrentRoot() {
  static Root root;
  return root;
}

std::string Below(const std::string& key) { return CurrentRoot().prefix + key; }

}  // namespace

struct Registry::Impl {
  HKEY key = nullptr;
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}
Registry::~Registry() { CloseKey(); }

bool Registry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  // Full access even for reading: a key that may be read but not changed is not opened.
  HKEY h = nullptr;
  LONG rc;
  if (canCreate) {
    rc = ::RegCreateKeyExA(CurrentRoot().hive, Below(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &h, nullptr);
  } else {
    rc = ::RegOpenKeyExA(CurrentRoot().hive, Below(key).c_str(), 0, KEY_ALL_ACCESS, &h);
  }
  if (rc != ERROR_SUCCESS) return false;
  impl_->key = h;
  return true;
}

void Registry::CloseKey() {
  if (impl_->key) ::RegCloseKey(impl_->key);
  impl_->key = nullptr;
}

std::optional<std::int32_t> Registry::ReadInteger(const std::string& name) {
  if (!impl_->key) return std::nullopt;
  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD size = sizeof data;
  // The registry hands back whatever is stored; only the type tells a number from text.
  const LONG rc = ::RegQueryValueExA(impl_->key, name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(&data), &size);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return std::nullopt;
  return static_cast<std::int32_t>(data);
}

bool Registry::WriteInteger(const std::string& name, std::int32_t value) {
  if (!impl_->key) return false;
  const DWORD data = static_cast<DWORD>(value);
  return ::RegSetValueExA(impl_->key, name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

std::string Registry::Location() { return CurrentRoot().text + "\\SOFTWARE\\QEV\\MIRUT_E"; }

void Registry::SetRoot(std::string root) {
  Root r;
  if (!root.empty()) {
    static const std::pair<const char*, HKEY> kHives[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                                         {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}};
    const std::string hive = root.substr(0, root.find('\\'));
    for (const auto& [name, h] : kHives) {
      if (hive == name) r.hive = h;
    }
    r.prefix = hive.size() < root.size() ? root.substr(hive.size() + 1) : "";
    if (!r.prefix.empty() && r.prefix.back() != '\\') r.prefix += '\\';
    r.text = root;
    if (r.text.back() == '\\') r.text.pop_back();
  }
  CurrentRoot() = std::move(r);
}

}  // namespace mirut::platform
