// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the saved transcript file.
#include "ui/transcript_file.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <stdexcept>

namespace murlind::ui {
namespace {

[[noreturn]] void CannotCreate(const QString& path) {
  throw std::runtime_error("Cannot create file " + path.toStdString());
}

[[noreturn]] void WriteFailed() { throw std::runtime_error("Stream write error"); }

// Qt's buffer may take the bytes and fail only when it flushes them, and a
// short write there does not stop QSaveFile::commit(), so the flush is
// checked here, before anything replaces the old file.
bool WriteAll(QFileDevice& file, std::string_view bytes) {
  const auto size = static_cast<qint64>(bytes.size());
  return file.write(bytes.data(), size) == size && file.flush() &&
         file.error() == QFileDevice::NoError;
}

void WriteInPlace(const QString& path, std::string_view bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) CannotCreate(path);
  if (!WriteAll(file, bytes)) WriteFailed();
}

// QSaveFile falls back by itself when the folder's permissions refuse the
// temporary file; an immutable folder refuses it with EPERM instead, which
// it does not take for the same case.
bool FolderRefusesNewFiles(const QFileInfo& target) {
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  return ::access(folder.constData(), W_OK) != 0 && (errno == EPERM || errno == EACCES);
}

}  // namespace

void WriteTranscriptFile(const QString& path, std::string_view bytes) {
  const QFileInfo target(path);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    // Renaming over a device or a pipe would replace it with a plain file.
    WriteInPlace(path, bytes);
    return;
  }
  QSaveFile file(path);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) {
    if (!target.isFile() || !FolderRefusesNewFiles(target)) CannotCreate(path);
    WriteInPlace(path, bytes);
    return;
  }
  if (!WriteAll(file, bytes)) {
    file.cancelWriting();
    WriteFailed();
  }
  if (!file.commit()) {
    if (file.error() == QFileDevice::RenameError) CannotCreate(path);
    WriteFailed();
  }
}

}  // namespace murlind::ui
