#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text format of Windows registry export files, so that the POSIX store keeps keys, value
// names and value types the way the registry does, and an exported file can be read.
namespace mirut::platform::regfile {

enum class ValueType { Dword, String, Binary, Other };

struct Value {
  std::string name;  // "" is the key's default value ("@")
  ValueType type = ValueType::Other;
  std::uint32_t dword = 0;  // for Dword
  std::string data;         // the text after '=', as written, for every type
};

struct Key {
  std::string path;  // full path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\..."
  std::vector<Value> values;
};

struct Document {
  std::vector<Key> keys;

  // Names compare without regard to ASCII case, as in the registry.
  Key* FindKey(std::string_view path);
  bool HasKeyOrChild(std::string_view path) const;
  // Adds the key and every missing parent below the root, in export order.
  Key& MakeKey(std::string_view path);
  void SetDword(Key& key, std::string_view name, std::uint32_t value);
};

const Value* FindValue(const Key& key, std::string_view name);

// nullopt when the text is not a registry export (a file that reads so counts as empty).
std::optional<Document> Parse(std::string_view text);
std::string Serialize(const Document& doc);

}  // namespace mirut::platform::regfile
