// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the transcript's bytes to a file.
#pragma once

#include <QString>

#include <string_view>

namespace murlind::ui {

// Writes `bytes` as the whole file at `path`. An existing regular file is
// replaced only once the new contents are completely written, so a failed
// save leaves it as it was; a device or pipe is written directly, and so is
// a writable file in a folder that takes no new file beside it. Throws
// std::runtime_error: "Cannot create file <path>" or "Stream write error".
void WriteTranscriptFile(const QString& path, std::string_view bytes);

}  // namespace murlind::ui
