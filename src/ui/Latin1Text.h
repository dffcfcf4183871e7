// The harness's texts are bytes; the window shows every byte as the Latin-1
// character of the same value and gives the same bytes back.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace quarvel::ui {

inline QString FromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string ToBytes(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace quarvel::ui
