/*
 * Reads and writes registry export text. Parse turns the raw bytes into UTF-8, walks them line by
 * line and fills a Document of keys and their values; Serialize writes such a Document back as
 * text. What Parse cannot use is counted in dropped and skipped, so one bad line does not lose the
 * rest. Keys and values are looked up through an index of case-folded names that points into lists
 * kept in order of first insertion.
 */
#include "platform/posix/regfile.h"

#include <cstdio>

namespace mirut::platform::regfile {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// Only ASCII letters are folded. The bytes of other UTF-8 characters pass unchanged, so names that
// differ in the case of an accented letter stay distinct.
char FoldChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldChar(c);
  return out;
}

// Must agree with Fold, since HasKeyOrChild compares with this while the index compares folded
// strings.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

// The code point's size picks one to four bytes, the lead byte taking the top bits and each later
// byte six more. U+20AC takes the three-byte branch and becomes E2 82 AC.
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

std::string FromUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size());
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1]));
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  // A lone last byte is no full unit and is left out.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    std::uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xE000) {
      // A high surrogate counts only with a low one right behind it; i + 3 is that unit's second
      // byte, so the bound must hold before unit(i + 2) is read. Unpaired halves become U+FFFD.
      const bool paired = cp < 0xDC00 && i + 3 < text.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000;
      if (paired) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
        i += 2;
      } else {
        cp = 0xFFFD;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// Registry Editor exports UTF-16LE with a byte order mark; files that went through other tools
// may have lost the mark or changed the byte order. The store itself writes UTF-8.
std::string Decode(std::string_view raw) {
  // The mark has to go, or the first line would not equal the header.
  if (raw.substr(0, 3) == "\xEF\xBB\xBF") return std::string(raw.substr(3));
  if (raw.size() >= 2) {
    const char a = raw[0], b = raw[1];
    if (a == '\xFF' && b == '\xFE') return FromUtf16(raw.substr(2), false);
    if (a == '\xFE' && b == '\xFF') return FromUtf16(raw.substr(2), true);
    // Without a mark, the position of a zero byte tells the order: an ASCII first character such
    // as 'W' is 57 00 in little-endian and 00 57 in big-endian.
    if (a != 0 && b == 0) return FromUtf16(raw, false);
    if (a == 0 && b != 0) return FromUtf16(raw, true);
  }
  return std::string(raw);
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexDigit(char c) {
  // Valid only for characters IsHex accepts. Digits sort before letters in ASCII, so one
  // comparison separates them; 'c' folds to 'C' and gives 12.
  return static_cast<unsigned>(c <= '9' ? c - '0' : FoldChar(c) - 'A' + 10);
}

// 1 to 8 hexadecimal digits and nothing else.
bool ParseHex32(std::string_view digits, std::uint32_t& out) {
  // Eight digits fill 32 bits exactly; a ninth would push the first one out of the value.
  if (digits.empty() || digits.size() > 8) return false;
  out = 0;
  for (char c : digits) {
    if (!IsHex(c)) return false;
    out = out << 4 | HexDigit(c);
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "01,ff,2a": bytes of one or two hex digits, separated by commas; "" is no bytes.
bool ParseBytes(std::string_view list, std::string& out) {
  out.clear();
  if (TrimBlanks(list).empty()) return true;
  while (true) {
    const std::size_t comma = list.find(',');
    // With no comma left, npos makes substr take the whole rest as the last item.
    const std::string_view item = TrimBlanks(list.substr(0, comma));
    std::uint32_t byte = 0;
    // An empty item fails in ParseHex32, so "01,,02" and a trailing comma are both refused.
    if (item.size() > 2 || !ParseHex32(item, byte)) return false;
    out += static_cast<char>(byte);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// A quoted string at the start of s with \\ and \" escapes; the length consumed, 0 if none.
std::size_t ReadQuoted(std::string_view s, std::string& out) {
  if (s.empty() || s[0] != '"') return 0;
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      // The character after a backslash is taken as it is, whichever it is, so an escaped quote
      // does not end the string.
      out += s[++i];
    } else if (s[i] == '"') {
      // The length includes both quotes: "ab" in quotes gives 4, the index where a value line has
      // its '='.
      return i + 1;
    } else {
      out += s[i];
    }
  }
  // The text ended before a closing quote; out may hold a partial string by now.
  return 0;
}

// Escapes just the two characters that ReadQuoted needs escaped to find the end of the string.
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The data after '=' of a value line, continuation lines of hex data joined; false when it
// is none of the forms a value takes.
bool ParseData(std::string_view data, Value& v) {
  // On false, v may already have its type or some data set, so the caller has to discard it.
  if (data.substr(0, 6) == "dword:") {
    v.type = ValueType::Dword;
    return ParseHex32(data.substr(6), v.dword);
  }
  if (!data.empty() && data[0] == '"') {
    v.type = ValueType::String;
    // The closing quote must be the last character, so text after it makes the value unreadable.
    // An unterminated string returns 0, which cannot equal the size here.
    return ReadQuoted(data, v.data) == data.size();
  }
  if (data.substr(0, 4) == "hex:") {
    v.type = ValueType::Binary;
    return ParseBytes(data.substr(4), v.data);
  }
  if (data.substr(0, 4) == "hex(") {
    const std::size_t close = data.find("):");
    std::uint32_t kind = 0;
    // The number in brackets is hexadecimal and is kept in kind, so Serialize can write the same
    // prefix again: "hex(2):" gives 2.
    if (close == std::string_view::npos || !ParseHex32(data.substr(4, close - 4), kind)) return false;
    v.type = ValueType::Other;
    v.kind = kind;
    return ParseBytes(data.substr(close + 2), v.data);
  }
  return false;
}

// Physical lines, without their line end; a line end of several carriage returns counts as one.
class Lines {
 public:
  // Holds a view only; the text must outlive this object and the lines it hands out.
  explicit Lines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    // Equality still yields a line, the piece after the last line feed: "a\n" gives "a" and then
    // an empty line. The step past the end at the bottom is what finally stops it.
    if (pos_ > text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

void AppendHex2(std::string& out, unsigned byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += kDigits[(byte >> 4) & 0xF];
  out += kDigits[byte & 0xF];
}

// Bytes as Registry Editor writes them: continued on the next line before it grows too long.
void AppendBytes(std::string& out, std::string_view bytes, std::size_t column) {
  // column is the number of characters already on the line, name and prefix included, and is kept
  // up to date by hand for the break below.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out += ',';
      ++column;
      // Breaking after the comma keeps a byte's two digits together. The new line starts at column
      // 2 because of its two-space indent, which Parse trims when joining.
      if (column > 76) {
        out += "\\\n  ";
        column = 2;
      }
    }
    AppendHex2(out, static_cast<unsigned char>(bytes[i]));
    column += 2;
  }
}

}  // namespace

const Value* Key::Find(std::string_view name) const {
  const auto it = index_.find(Fold(name));
  return it == index_.end() ? nullptr : &values_[it->second];
}

void Key::Set(Value value) {
  // The index entry is the position the value will have once appended, so it has to be taken
  // before push_back. A repeated name keeps its old position, and the later data wins.
  const auto [it, added] = index_.try_emplace(Fold(value.name), values_.size());
  if (added) {
    values_.push_back(std::move(value));
  } else {
    value.name = values_[it->second].name;  // the name keeps the spelling it was first given
    values_[it->second] = std::move(value);
  }
}

void Key::SetDword(std::string_view name, std::uint32_t value) {
  Value v;
  v.name = std::string(name);
  v.type = ValueType::Dword;
  v.dword = value;
  // Replaces a value of the same name whatever its type was, as v starts fresh.
  Set(std::move(v));
}

Key* Document::FindKey(std::string_view path) {
  const auto it = index_.find(Fold(path));
  return it == index_.end() ? nullptr : &keys_[it->second];
}

const Key* Document::FindKey(std::string_view path) const {
  // The cast is harmless because the other overload only looks up and changes nothing.
  return const_cast<Document*>(this)->FindKey(path);
}

bool Document::HasKeyOrChild(std::string_view path) const {
  if (FindKey(path)) return true;
  for (const Key& k : keys_) {
    const std::string_view p = k.Path();
    // The index finds whole paths only, so a child needs this scan. The backslash right after the
    // prefix keeps "A\Bc" from counting as a child of "A\B"; the size test comes first so that
    // p[path.size()] exists.
    if (p.size() > path.size() && p[path.size()] == '\\' && SameName(p.substr(0, path.size()), path)) return true;
  }
  return false;
}

Key& Document::AddKey(std::string_view path) {
  // Adds this one path without its parents, and returns the existing key if the path is known in
  // any ASCII case. A section that appears twice in a file therefore fills one key.
  const auto [it, added] = index_.try_emplace(Fold(path), keys_.size());
  if (added) keys_.emplace_back(std::string(path));
  return keys_[it->second];
}

Key& Document::MakeKey(std::string_view path) {
  std::size_t pos = path.find('\\');  // the root itself is no key of the file
  while (pos != std::string_view::npos) {
    // Each round adds the path up to the next backslash. "HKCU\Software\X" adds "HKCU\Software",
    // then, with pos at npos, the whole path.
    pos = path.find('\\', pos + 1);
    AddKey(path.substr(0, pos));
  }
  // Finds the key the loop just added, or adds a path that has no backslash.
  return AddKey(path);
}

Parsed Parse(std::string_view raw) {
  const std::string text = Decode(raw);
  Parsed out;
  Lines lines(text);
  std::string_view line;
  bool header = false;
  Key* current = nullptr;  // nullptr outside a readable section
  std::string joined;
  while (lines.Next(line)) {
    // Past this test the line is not empty, so line[0] below may be read.
    if (TrimBlanks(line).empty() || line[0] == ';') continue;
    if (!header) {
      header = true;
      if (line == kHeader || line == kHeader4) continue;
      ++out.dropped;  // no header: read on all the same
    }
    if (line[0] == '[') {
      // Three characters are the least that leave a name between the brackets.
      const bool readable = line.size() >= 3 && line.back() == ']' && line[1] != '-';
      // After an unreadable section, current stays null until the next readable one, so values in
      // between are dropped and not filed under the previous key.
      current = readable ? &out.doc.AddKey(line.substr(1, line.size() - 2)) : nullptr;
      if (!readable) ++out.dropped;  // a deletion, or not a key at all
      continue;
    }

    Value v;
    std::size_t used = 0;
    if (line[0] == '@') {
      // '@' stands for the key's default value; its name stays empty, and Serialize turns an empty
      // name back into '@'.
      used = 1;
    } else {
      used = ReadQuoted(line, v.name);
    }
    if (used == 0 || used >= line.size() || line[used] != '=') {
      ++out.dropped;
      continue;
    }
    std::string_view data = line.substr(used + 1);
    // Matches both "hex:" and "hex(n):". Joining happens before current is checked, so a value
    // outside a readable section takes its continuation lines with it and counts as one drop.
    if (data.substr(0, 3) == "hex" && !data.empty() && data.back() == '\\') {
      // Hex data goes on over the lines that follow a trailing backslash.
      joined.assign(data.substr(0, data.size() - 1));
      std::string_view more;
      while (lines.Next(more)) {
        more = TrimBlanks(more);
        // The first line without a trailing backslash is the last part. For example, "hex:01,\"
        // followed by "  02" joins to "hex:01,02".
        if (more.empty() || more.back() != '\\') {
          joined.append(more);
          break;
        }
        joined.append(more.substr(0, more.size() - 1));
      }
      // data now views joined, which is declared outside the loop and is not touched again before
      // ParseData reads it.
      data = joined;
    }
    if (current && ParseData(data, v)) {
      current->Set(std::move(v));
    } else {
      ++out.dropped;  // unreadable, a deletion ("=-"), or outside a readable section
    }
  }
  return out;
}

std::string Serialize(const Document& doc) {
  std::string out;
  out.append(kHeader).append("\n\n");
  for (const Key& k : doc.Keys()) {
    out.append("[").append(k.Path()).append("]\n");
    for (const Value& v : k.Values()) {
      // Lets AppendBytes know how much of the line is used: a value named a has column 8 after its
      // "hex:".
      const std::size_t lineStart = out.size();
      if (v.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, v.name);
      }
      out += '=';
      switch (v.type) {
        case ValueType::Dword: {
          char digits[16];
          // Padded to eight digits, so 10 is written as dword:0000000a; that is 14 characters and
          // the terminator, within the 16 of the buffer.
          std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(v.dword));
          out += digits;
          break;
        }
        case ValueType::String:
          AppendQuoted(out, v.data);
          break;
        case ValueType::Binary:
          out += "hex:";
          AppendBytes(out, v.data, out.size() - lineStart);
          break;
        case ValueType::Other: {
          char prefix[24];
          // Up to eight digits make at most 14 characters, which fit with the terminator.
          std::snprintf(prefix, sizeof prefix, "hex(%x):", v.kind);
          out += prefix;
          AppendBytes(out, v.data, out.size() - lineStart);
          break;
        }
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

}  // namespace mirut::platform::regfile
