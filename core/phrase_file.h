// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file's raw operations: read it whole, append one line, empty it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/growing_array.h"
#include "core/phrase_folder.h"

namespace murlind {

// Each operation opens the file `name` in `folder`, does its work and closes
// it again, also when it fails. Only a regular file is a phrase file: a
// folder, a device, a pipe or a socket in its place is refused at once with
// "File access denied", before a byte is read or written. A second running
// copy is kept out with advisory locks: shared while reading, exclusive while
// writing; a lock another copy holds is waited for up to about two seconds,
// then the conflict is the I/O error 32. Once locked, the descriptor is
// checked to be still the file the name leads to; a file renamed over it or
// removed meanwhile is opened anew.
//
// An append is never left half done: a rollback record beside the file
// (see rollback_record.h) lets the next operation, whoever makes it, give
// the file back the bytes it had, so a signal, a kill or a power cut in the
// middle of an append leaves no fragment for the next phrase to join.
namespace phrase_file {

inline constexpr char kCtrlZ = 26;
// How far from the end a Ctrl-Z is looked for before appending.
inline constexpr std::size_t kCtrlZWindow = 128;

// Appends the file's bytes to `out`. The file must exist. Returns 0 when the
// whole file was read, or the I/O code of a read that failed part-way (the
// bytes read before it are in `out`). Failing to open throws IoError. The
// bytes an unfinished append left are not read; the file is not changed.
int ReadAll(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& out);

// A reader that may take the whole file at once instead (`fd` open and
// locked, `size` its size): true when it did, false to leave the reading to
// ReadAll. It may only read, and must not move the file's offset.
using WholeFileReader = std::function<bool(int fd, std::uint64_t size)>;
// As ReadAll, but `whole` is asked first when no unfinished append's bytes
// are to be left out; returns 0 when it took the file.
int ReadAll(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& out,
            const WholeFileReader& whole);

// Cuts the file at a Ctrl-Z in its last 128 bytes, then writes `line` and
// CR LF at its end and syncs it to disk. Creates the file when it is missing.
// When writing fails the file gets back exactly the bytes it had. Throws IoError.
void AppendLine(const PhraseFolder& folder, const std::string& name, std::string_view line);

// Lines to append, each ending in CR LF, in pieces of memory that stay as
// they are until the append returns; the pieces in order.
using LinePieces = std::vector<std::string_view>;

// Holds the file's shared lock while `decide` looks at its bytes (appended
// to `bytes`) and returns what to append. Those are appended as AppendLine
// appends one, at the file's end in as few writes as their pieces allow
// (small pieces gathered into blocks), and one sync, under the exclusive lock; a failure gives the file back exactly the bytes it
// had. When another copy changed the file between the two locks, its bytes
// are read and `decide` is asked again, under the exclusive lock, `bytes`
// cut back first to what it held at the call. Creates the file when it is
// missing. Throws IoError, also for a read that fails part-way.
// `whole`, when given, is asked to read the file first, as for ReadAll.
void AppendAfterReading(const PhraseFolder& folder, const std::string& name, GrowingArray<char>& bytes,
                        const std::function<LinePieces(GrowingArray<char>& bytes)>& decide,
                        const WholeFileReader& whole = {});

// Makes the file empty (creating it when missing) and syncs it. Throws IoError.
void Truncate(const PhraseFolder& folder, const std::string& name);

}  // namespace phrase_file
}  // namespace murlind
