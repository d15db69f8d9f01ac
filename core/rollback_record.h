// SPDX-License-Identifier: GPL-3.0-or-later
// The rollback record: what puts the phrase file back when an append does not finish.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace murlind::rollback {

// Written and synced beside the phrase file before an append changes a byte
// of it, and removed once the append is synced. Whoever takes the file next
// and finds it knows that the append did not finish, however it ended (a
// signal, a kill, a power cut): the file's bytes are those before `start`,
// then `tail`; whatever lies past them is what the append left.
struct Record {
  std::uint64_t inode = 0;  // the phrase file it belongs to
  std::uint64_t start = 0;  // where the append began: the old end, or its Ctrl-Z cut
  std::string tail;         // what the Ctrl-Z cut took off, to be put back at `start`
};

// The biggest tail a record holds; a Ctrl-Z cut takes no more than this.
inline constexpr std::size_t kMaxTail = 128;

// ".fraz.fra-rollback" for "fraz.fra": hidden, in the same folder.
std::string RecordName(std::string_view fileName);

// The record's bytes: a magic line, the fields, the tail and an FNV-1a
// checksum of all before it.
std::string Encode(const Record& record);
// The record `bytes` hold, or none when they are not one whole record: a
// write that was cut short, zeros where its data should be, another file.
std::optional<Record> Decode(std::string_view bytes);

// What lies beside the file.
enum class Found {
  kNone,    // no record: the last append finished
  kTorn,    // a record that was never written whole, so its append never began
  kRecord,  // a whole record, in `out`
};
// Looks for the record of the file `fileName` in the folder `folder`.
// Throws IoError when one is there but cannot be read.
Found Find(int folder, std::string_view fileName, Record& out);

// Writes the record and syncs it and its folder entry. False when the
// folder takes no new file (no write permission, immutable): the append then
// goes ahead without one. Throws IoError for any other failure, with no
// record left behind.
bool Write(int folder, std::string_view fileName, const Record& record);

// Removes the record and syncs the folder, so that it cannot come back
// after a crash and undo an append that finished. Throws IoError.
void Remove(int folder, std::string_view fileName);

}  // namespace murlind::rollback
