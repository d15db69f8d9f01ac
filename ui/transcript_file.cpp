#include "ui/transcript_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace murlind::ui {
namespace {

[[noreturn]] void CannotCreate(const QString& path) {
  throw std::runtime_error("Cannot create file " + path.toStdString());
}

[[noreturn]] void WriteFailed() { throw std::runtime_error("Stream write error"); }

bool WriteAll(QFileDevice& file, std::string_view bytes) {
  const auto size = static_cast<qint64>(bytes.size());
  return file.write(bytes.data(), size) == size;
}

}  // namespace

void WriteTranscriptFile(const QString& path, std::string_view bytes) {
  const QFileInfo target(path);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    // Renaming over a device or a pipe would replace it with a plain file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) CannotCreate(path);
    if (!WriteAll(file, bytes) || !file.flush()) WriteFailed();
    return;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) CannotCreate(path);
  if (!WriteAll(file, bytes)) WriteFailed();
  if (!file.commit()) {
    if (file.error() == QFileDevice::RenameError) CannotCreate(path);
    WriteFailed();
  }
}

}  // namespace murlind::ui
