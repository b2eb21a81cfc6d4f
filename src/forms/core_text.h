#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "platform/native_text.h"

namespace mirut::forms {

// The core speaks the system's narrow encoding (platform/native_text.h); every string that
// crosses between the windows and the core goes through these two.
inline std::string ToCore(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return platform::NativeText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

inline QString FromCore(const std::string& text) {
  const std::string utf8 = platform::Utf8Text(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace mirut::forms
