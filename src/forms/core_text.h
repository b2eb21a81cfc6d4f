#pragma once

#include <QString>
#include <string>

namespace mirut::forms {

// The core speaks the system's narrow encoding: UTF-8 on POSIX, the ANSI code page on Windows
// (where the path split reads double-byte characters of that code page). Every string that
// crosses between the windows and the core goes through these two.
inline std::string ToCore(const QString& text) {
#ifdef _WIN32
  return text.toLocal8Bit().toStdString();
#else
  return text.toStdString();
#endif
}

inline QString FromCore(const std::string& text) {
#ifdef _WIN32
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
#else
  return QString::fromStdString(text);
#endif
}

}  // namespace mirut::forms
