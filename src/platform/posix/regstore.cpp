#include "platform/regstore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/posix/durable_write.h"
#include "platform/posix/regfile.h"

// The registry's stand-in: one registry export file per user in the XDG configuration directory.
// Every write reads the file afresh and replaces it atomically, so nothing is cached between calls.
namespace mirut::platform {
namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE";

std::string& RootOverride() {
  static std::string root;
  return root;
}

std::string ConfigDir() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    return std::string(xdg) + "/mirut_e";
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.config/mirut_e";
}

std::string StorePath() { return ConfigDir() + "/registry.reg"; }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Full access means the store can be changed: the file, and the folder the rename happens in.
bool Writable(const std::string& file) {
  if (::access(ConfigDir().c_str(), W_OK | X_OK) != 0) return false;
  return !Exists(file) || ::access(file.c_str(), W_OK) == 0;
}

// A file that cannot be read or parsed counts as an empty store; the next save replaces it.
regfile::Document Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  std::optional<regfile::Document> doc = regfile::Parse(text.str());
  return doc ? std::move(*doc) : regfile::Document{};
}

std::string FullPath(const std::string& key) {
  std::string path = kRoot;
  std::string_view k(key);
  while (!k.empty() && k.front() == '\\') k.remove_prefix(1);
  while (!k.empty() && k.back() == '\\') k.remove_suffix(1);
  if (!k.empty()) path += "\\" + std::string(k);
  return path;
}

}  // namespace

struct Registry::Impl {
  std::string key;  // full path of the open key, "" when none is open
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}
Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  const std::string path = StorePath();
  const std::string full = FullPath(key);
  if (canCreate) {
    if (!posix::MakeDirs(ConfigDir(), 0700) || !Writable(path)) return false;
    regfile::Document doc = Load(path);
    if (!doc.FindKey(full)) {
      doc.MakeKey(full);
      if (!posix::ReplaceFileAtomically(path, regfile::Serialize(doc), 0600)) return false;
    }
  } else {
    if (!Writable(path) || !Load(path).HasKeyOrChild(full)) return false;
  }
  impl_->key = full;
  return true;
}

void Registry::CloseKey() { impl_->key.clear(); }

std::optional<std::int32_t> Registry::ReadInteger(const std::string& name) {
  if (impl_->key.empty()) return std::nullopt;
  regfile::Document doc = Load(StorePath());
  const regfile::Key* key = doc.FindKey(impl_->key);
  if (!key) return std::nullopt;
  const regfile::Value* v = regfile::FindValue(*key, name);
  if (!v || v->type != regfile::ValueType::Dword) return std::nullopt;
  return static_cast<std::int32_t>(v->dword);
}

bool Registry::WriteInteger(const std::string& name, std::int32_t value) {
  if (impl_->key.empty()) return false;
  const std::string path = StorePath();
  if (!Writable(path)) return false;
  regfile::Document doc = Load(path);
  regfile::Key& key = doc.MakeKey(impl_->key);
  doc.SetDword(key, name, static_cast<std::uint32_t>(value));
  return posix::ReplaceFileAtomically(path, regfile::Serialize(doc), 0600);
}

std::string Registry::Location() { return StorePath(); }

void Registry::SetRoot(std::string root) { RootOverride() = std::move(root); }

}  // namespace mirut::platform
