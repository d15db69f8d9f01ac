// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file's raw operations: read it whole, append one line, empty it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/growing_array.h"
#include "core/phrase_folder.h"

namespace murlind {

// Each operation opens the file `name` in `folder`, does its work and closes
// it again, also when it fails. Only a regular file is a phrase file: a
// folder, a device, a pipe or a socket in its place is refused at once with
// "File access denied", before a byte is read or written. A second running
// copy is kept out with advisory locks that never wait: shared while reading,
// exclusive while writing; a conflict is the I/O error 32.
namespace phrase_file {

inline constexpr char kCtrlZ = 26;
// How far from the end a Ctrl-Z is looked for before appending.
inline constexpr std::size_t kCtrlZWindow = 128;

// Appends the file's bytes to `out`. The file must exist. Returns 0 when the
// whole file was read, or the I/O code of a read that failed part-way (the
// bytes read before it are in `out`). Failing to open throws IoError.
int ReadAll(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& out);

// Cuts the file at a Ctrl-Z in its last 128 bytes, then writes `line` and
// CR LF at its end and syncs it to disk. Creates the file when it is missing.
// When writing fails the file gets back exactly the bytes it had. Throws IoError.
void AppendLine(const PhraseFolder& folder, const std::string& name, std::string_view line);

// Holds the file's exclusive lock while `decide` looks at its bytes
// (appended to `bytes`) and returns what to append: lines, each ending in
// CR LF. Those are appended as AppendLine appends one, in one write and one
// sync, and a failure gives the file back exactly the bytes it had. Creates
// the file when it is missing. Throws IoError, also for a read that fails
// part-way.
void AppendAfterReading(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& bytes,
                        const std::function<std::string(GrowingArray<char>& bytes)>& decide);

// Makes the file empty (creating it when missing) and syncs it. Throws IoError.
void Truncate(const PhraseFolder& folder, const std::string& name);

}  // namespace phrase_file
}  // namespace murlind
