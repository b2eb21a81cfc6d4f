#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The text format of Windows registry export files, so that the POSIX store keeps keys, value
// names and value types the way the registry does, and an exported file can be read.
namespace mirut::platform::regfile {

enum class ValueType { Dword, String, Binary, Other };

struct Value {
  std::string name;  // "" is the key's default value ("@")
  ValueType type = ValueType::Other;
  std::uint32_t dword = 0;  // Dword
  std::string data;         // String: the text; Binary and Other: the bytes
  unsigned kind = 0;        // Other: the registry type n of "hex(n):"
};

// Names compare without regard to ASCII case, as in the registry; each name is held once.
class Key {
 public:
  explicit Key(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  const std::vector<Value>& Values() const { return values_; }
  const Value* Find(std::string_view name) const;
  // Replaces the value of that name where it stands, or adds it at the end.
  void Set(Value value);
  void SetDword(std::string_view name, std::uint32_t value);

 private:
  std::string path_;
  std::vector<Value> values_;
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> position
};

class Document {
 public:
  const std::deque<Key>& Keys() const { return keys_; }
  Key* FindKey(std::string_view path);
  const Key* FindKey(std::string_view path) const;
  bool HasKeyOrChild(std::string_view path) const;
  // The key alone, added at the end if missing.
  Key& AddKey(std::string_view path);
  // The key, made with every missing parent below the root, in export order.
  Key& MakeKey(std::string_view path);

 private:
  std::deque<Key> keys_;  // references stay valid as keys are added
  std::unordered_map<std::string, std::size_t> index_;
};

struct Parsed {
  Document doc;
  // Lines that said something the document does not hold (unreadable lines, deletions), so
  // that writing it back would lose them.
  std::size_t dropped = 0;
};

// Reads UTF-8 (with or without a byte order mark) and UTF-16 of either byte order (with or
// without one). Reads every line it can; a later value or section of the same name wins.
Parsed Parse(std::string_view text);
// The document as an export file that Parse reads back as the same document.
std::string Serialize(const Document& doc);

}  // namespace mirut::platform::regfile
