#include "platform/posix/regfile.h"

#include <cstdio>

namespace mirut::platform::regfile {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Registry Editor exports as UTF-16LE with a byte order mark; the store itself writes UTF-8.
std::string ToUtf8(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return std::string(text.substr(3));
  if (text.size() < 2 || text[0] != '\xFF' || text[1] != '\xFE') return std::string(text);
  std::string out;
  auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8);
  };
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    std::uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < text.size()) {
      const std::uint32_t lo = unit(i + 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string pending;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!pending.empty()) {
      const auto first = line.find_first_not_of(" \t");
      line = pending + (first == std::string::npos ? std::string() : line.substr(first));
      pending.clear();
    }
    // A long hex value continues on the next line after a trailing backslash.
    if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
      line.pop_back();
      pending = line;
    } else {
      lines.push_back(line);
    }
    start = end + 1;
  }
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads a quoted string at the start of s with \\ and \" escapes; returns the length consumed.
std::size_t ReadQuoted(std::string_view s, std::string& out) {
  if (s.empty() || s[0] != '"') return 0;
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (s[i] == '"') {
      return i + 1;
    } else {
      out += s[i];
    }
  }
  return 0;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::optional<Value> ParseValue(std::string_view line) {
  Value v;
  std::size_t used = 0;
  if (!line.empty() && line[0] == '@') {
    used = 1;
  } else {
    used = ReadQuoted(line, v.name);
    if (used == 0) return std::nullopt;
  }
  if (used >= line.size() || line[used] != '=') return std::nullopt;
  const std::string_view data = line.substr(used + 1);
  v.data = std::string(data);
  if (data.substr(0, 6) == "dword:") {
    const std::string_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : digits) {
      if (!IsHex(c)) return std::nullopt;
      n = n * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (Fold(c) - 'A' + 10));
    }
    v.type = ValueType::Dword;
    v.dword = n;
  } else if (!data.empty() && data[0] == '"') {
    std::string text;
    if (ReadQuoted(data, text) != data.size()) return std::nullopt;
    v.type = ValueType::String;
  } else if (data.substr(0, 4) == "hex:") {
    v.type = ValueType::Binary;
  } else if (data.substr(0, 4) == "hex(") {
    v.type = ValueType::Other;
  } else {
    return std::nullopt;
  }
  return v;
}

}  // namespace

Key* Document::FindKey(std::string_view path) {
  for (auto& k : keys) {
    if (SameName(k.path, path)) return &k;
  }
  return nullptr;
}

bool Document::HasKeyOrChild(std::string_view path) const {
  for (const auto& k : keys) {
    if (SameName(k.path, path)) return true;
    if (k.path.size() > path.size() && k.path[path.size()] == '\\' &&
        SameName(std::string_view(k.path).substr(0, path.size()), path)) {
      return true;
    }
  }
  return false;
}

Key& Document::MakeKey(std::string_view path) {
  std::size_t pos = path.find('\\');
  while (true) {
    pos = path.find('\\', pos == std::string_view::npos ? pos : pos + 1);
    const std::string_view prefix = path.substr(0, pos);
    if (!FindKey(prefix)) keys.push_back(Key{std::string(prefix), {}});
    if (pos == std::string_view::npos) break;
  }
  return *FindKey(path);
}

void Document::SetDword(Key& key, std::string_view name, std::uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", value);
  Value* target = nullptr;
  for (auto& v : key.values) {
    if (SameName(v.name, name)) target = &v;
  }
  if (!target) {
    key.values.push_back(Value{std::string(name), ValueType::Dword, 0, {}});
    target = &key.values.back();
  }
  target->type = ValueType::Dword;
  target->dword = value;
  target->data = std::string("dword:") + digits;
}

const Value* FindValue(const Key& key, std::string_view name) {
  for (const auto& v : key.values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

std::optional<Document> Parse(std::string_view raw) {
  const std::vector<std::string> lines = LogicalLines(ToUtf8(raw));
  Document doc;
  bool header = false;
  Key* current = nullptr;
  bool skipping = false;  // inside a "[-...]" deletion entry
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    if (!header) {
      if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4") return std::nullopt;
      header = true;
      continue;
    }
    if (line[0] == '[') {
      if (line.size() < 3 || line.back() != ']') return std::nullopt;
      skipping = line[1] == '-';
      if (skipping) continue;
      const std::string path = line.substr(1, line.size() - 2);
      current = doc.FindKey(path);
      if (!current) {
        doc.keys.push_back(Key{path, {}});
        current = &doc.keys.back();
      }
      continue;
    }
    if (skipping) continue;
    if (!current) return std::nullopt;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "=-") continue;  // a deletion
    std::optional<Value> v = ParseValue(line);
    if (!v) return std::nullopt;
    current->values.push_back(std::move(*v));
  }
  if (!header) return std::nullopt;
  return doc;
}

std::string Serialize(const Document& doc) {
  std::string out = "Windows Registry Editor Version 5.00\n\n";
  for (const auto& k : doc.keys) {
    out += "[" + k.path + "]\n";
    for (const auto& v : k.values) {
      out += (v.name.empty() ? std::string("@") : Quote(v.name)) + "=" + v.data + "\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace mirut::platform::regfile
