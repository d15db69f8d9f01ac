// SPDX-License-Identifier: GPL-3.0-or-later
// Every state a crash could leave in the middle of a learn, a batch learn or
// an erase, rebuilt from the file operations each one made: every state loads
// as the old phrases or as the old and all the new ones (the new ones once
// the operation had returned), and the next learn, batch learn or erase
// leaves a whole file behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/batch_learn.h"
#include "core/file_calls.h"
#include "core/phrase_memory.h"
#include "core/rollback_record.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/file_model.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

constexpr std::size_t kPage = 4096;
const std::string kFile = "fraz.fra";

// The files of the folder as a crash leaves them: name to bytes.
using Files = std::map<std::string, std::string>;

// One change to the folder's files, as the phrase-file code made it, or a
// sync that made earlier changes durable.
struct Op {
  file_calls::Change::Kind kind;
  std::string name;  // the file changed, created, removed or synced; a sync of the folder's entries: empty
  std::string data;
  std::int64_t offset = 0;
};

// Records the changes made inside `folder` while it lives.
class OpRecorder {
 public:
  explicit OpRecorder(std::filesystem::path folder) : folder_(std::move(folder)) {
    file_calls::Watch([this](const file_calls::Change& change) { Record(change); });
  }
  OpRecorder(const OpRecorder&) = delete;
  OpRecorder& operator=(const OpRecorder&) = delete;
  ~OpRecorder() { file_calls::Watch(nullptr); }
  const std::vector<Op>& ops() const { return ops_; }
  int syncs() const { return syncs_; }

 private:
  std::string PathOf(int fd) const {
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
  std::string NameIn(const std::string& path) const {
    return std::filesystem::path(path).parent_path() == folder_ ? std::filesystem::path(path).filename().string()
                                                                 : std::string();
  }
  void Record(const file_calls::Change& change) {
    using Kind = file_calls::Change::Kind;
    switch (change.kind) {
      case Kind::kSync:
        ++syncs_;
        if (change.folder >= 0 && PathOf(change.folder) == folder_.string()) {
          ops_.push_back({change.kind, {}, {}, 0});
        } else if (const std::string name = NameIn(PathOf(change.fd)); !name.empty()) {
          ops_.push_back({change.kind, name, {}, 0});
        }
        return;
      case Kind::kOpenCreating:
      case Kind::kUnlink:
        if (PathOf(change.folder) == folder_.string()) ops_.push_back({change.kind, std::string(change.name), {}, 0});
        return;
      case Kind::kWrite:
      case Kind::kTruncate:
        if (const std::string name = NameIn(PathOf(change.fd)); !name.empty())
          ops_.push_back({change.kind, name, std::string(change.data), change.offset});
        return;
    }
  }

  std::filesystem::path folder_;
  std::vector<Op> ops_;
  int syncs_ = 0;
};

void Apply(Files& files, const Op& op) {
  using Kind = file_calls::Change::Kind;
  switch (op.kind) {
    case Kind::kOpenCreating: files.try_emplace(op.name); break;
    case Kind::kUnlink: files.erase(op.name); break;
    case Kind::kTruncate:
      if (files.contains(op.name)) files[op.name].resize(static_cast<std::size_t>(op.offset), '\0');
      break;
    case Kind::kWrite: {
      if (!files.contains(op.name)) break;  // its creation was lost
      std::string& bytes = files[op.name];
      const auto at = static_cast<std::size_t>(op.offset);
      if (bytes.size() < at + op.data.size()) bytes.resize(at + op.data.size(), '\0');
      bytes.replace(at, op.data.size(), op.data);
      break;
    }
    case Kind::kSync: break;
  }
}

// A write cut short: its first `written` bytes are there, then zeros up to
// `zerosTo` (a size that reached the disk before the data did, as ext4 can leave).
std::vector<Op> TornWrite(const Op& write, std::size_t written, std::size_t zerosTo) {
  std::vector<Op> parts;
  if (written > 0) parts.push_back({write.kind, write.name, write.data.substr(0, written), write.offset});
  if (zerosTo > written)
    parts.push_back({write.kind, write.name, std::string(zerosTo - written, '\0'),
                     write.offset + static_cast<std::int64_t>(written)});
  return parts;
}

// What of `op` a crash in its middle may have left: nothing, and for a write,
// cut at every page boundary it crosses (in the middle when it crosses
// none), zeros instead of its data up to that boundary or up to its end, or
// its data up to the boundary and zeros after.
std::vector<std::vector<Op>> PartsLeft(const Op& op) {
  std::vector<std::vector<Op>> forms{{}};
  if (op.kind != file_calls::Change::Kind::kWrite) return forms;
  const std::size_t from = static_cast<std::size_t>(op.offset), size = op.data.size();
  std::vector<std::size_t> cuts;
  for (std::size_t b = (from / kPage + 1) * kPage; b < from + size; b += kPage) cuts.push_back(b - from);
  if (cuts.empty() && size >= 2) cuts.push_back(size / 2);
  forms.push_back(TornWrite(op, 0, size));
  for (std::size_t cut : cuts) {
    forms.push_back(TornWrite(op, cut, cut));
    forms.push_back(TornWrite(op, 0, cut));
    forms.push_back(TornWrite(op, cut, size));
  }
  return forms;
}

// Whether a sync among ops (i, to) made op `i` durable: a file's data by a
// sync of that file, a name made or removed by a sync of the folder.
bool Synced(const std::vector<Op>& ops, std::size_t i, std::size_t to) {
  using Kind = file_calls::Change::Kind;
  const bool entry = ops[i].kind == Kind::kOpenCreating || ops[i].kind == Kind::kUnlink;
  for (std::size_t j = i + 1; j < to; ++j)
    if (ops[j].kind == Kind::kSync && ops[j].name == (entry ? std::string() : ops[i].name)) return true;
  return false;
}

// What a crash left, and whether the operation had returned before it: its
// learn was then reported as done, and must load as done.
struct Leftover {
  Files files;
  bool returned;
};

// Every state a crash could leave: after the first k operations, with what
// operation k may have left of itself, and with each change among the k
// that no sync had made durable yet lost on its own, the ones after it kept
// (a disk writes back in any order).
std::vector<Leftover> CrashStates(const Files& initial, const std::vector<Op>& ops) {
  std::vector<Leftover> states;
  for (std::size_t k = 0; k <= ops.size(); ++k) {
    std::vector<std::size_t> losable{ops.size()};  // ops.size(): none lost
    for (std::size_t i = 0; i < k; ++i)
      if (ops[i].kind != file_calls::Change::Kind::kSync && !Synced(ops, i, k)) losable.push_back(i);
    const auto forms = k < ops.size() ? PartsLeft(ops[k]) : std::vector<std::vector<Op>>{{}};
    for (const auto& form : forms) {
      for (std::size_t lost : losable) {
        Files state = initial;
        for (std::size_t i = 0; i < k; ++i)
          if (i != lost) Apply(state, ops[i]);
        for (const Op& part : form) Apply(state, part);
        states.push_back({std::move(state), k == ops.size()});
      }
    }
  }
  return states;
}

// Puts `files` into the folder. The phrase file keeps its inode (`keeper`
// is a second link to it), as a crash keeps it: the rollback record names it.
void Materialise(const std::filesystem::path& folder, const std::string& keeper, const Files& files) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!files.contains(entry.path().filename().string())) std::filesystem::remove(entry.path());
  for (const auto& [name, bytes] : files) {
    const std::string path = (folder / name).string();
    if (name == kFile && !std::filesystem::equivalent(path, keeper, ignored)) {
      std::filesystem::remove(path, ignored);
      ASSERT_EQ(::link(keeper.c_str(), path.c_str()), 0);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
}

Files FilesIn(const std::filesystem::path& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

enum class Operation { kLearn, kBatchLearn, kErase };

const char* NameOf(Operation operation) {
  switch (operation) {
    case Operation::kLearn: return "learn";
    case Operation::kBatchLearn: return "batch learn";
    case Operation::kErase: return "erase";
  }
  return "";
}

// Runs the operation as the program does: a learn or an erase on a loaded
// memory, a batch learn as murlind-cli's.
void RunOperation(Operation operation, const std::string& path, const std::vector<std::string>& lines) {
  PhraseMemory memory(path);
  IoErrorOf([&] { memory.LoadPhrases(); });  // a missing file is no error here
  switch (operation) {
    case Operation::kLearn: memory.LearnPhrase(lines.at(0), nullptr); break;
    case Operation::kErase: memory.ClearPhrases(); break;
    case Operation::kBatchLearn: {
      const std::vector<std::string_view> views(lines.begin(), lines.end());
      LearnLines(path, views);
      break;
    }
  }
}

struct CrashCase {
  const char* name;
  Operation operation;
  std::optional<std::string> before;  // none: no phrase file yet
  std::vector<std::string> lines;     // what is learned
  // The bytes an earlier append left that did not finish, with its record:
  // they lie after `before`, which is what the file holds once recovered.
  std::optional<std::string> leftOver;
  friend void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }
};

// The file's text the operation must leave, by the format's own rules.
std::string NewText(const CrashCase& c) {
  if (c.operation == Operation::kErase) return "";
  std::string text = c.before.value_or("");
  // A batch learns no phrase the file held before, but for its newest.
  const std::vector<std::string> held = model::ReadPhrases(text);
  const auto older = held.empty() ? held.end() : held.end() - 1;
  for (const auto& line : c.lines)
    if (c.operation != Operation::kBatchLearn || std::find(held.begin(), older, line) == older) model::Append(text, line);
  return text;
}

std::vector<std::string> Lines(std::string_view stem, int count, std::size_t width) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line = std::string(stem) + std::to_string(i);
    line.resize(std::max(line.size(), width), 'x');
    lines.push_back(line);
  }
  return lines;
}

// New lines of `width` bytes, each after a line the file knows: the new ones
// are appended in as many pieces as there are, gathered into several writes.
std::vector<std::string> AmongKnown(std::string_view known, int count, std::size_t width) {
  std::vector<std::string> lines;
  for (std::string& line : Lines("строка"_cp, count, width)) {
    lines.emplace_back(known);
    lines.push_back(std::move(line));
  }
  return lines;
}

class CrashState : public ::testing::TestWithParam<CrashCase> {
 protected:
  static void TearDownTestSuite() {
    for (const auto& [operation, states] : checked_)
      std::cout << "[ crash states ] " << operation << ": " << states << " states checked\n";
  }
  // A failure seen in one state, or empty.
  std::string Check(const Leftover& left, const std::string& oldText, const std::string& newText, Operation next);

  TempFolder folder_{"/dev/shm"};
  TempFolder keep_{"/dev/shm"};
  std::string path_ = folder_.File(kFile);
  std::string keeper_ = keep_.File("keeper");
  inline static std::map<std::string, int> checked_;
};

const std::string kNextPhrase{"проверка после сбоя"_cp};

std::string Show(const std::vector<std::string>& phrases) {
  std::string shown;
  for (const auto& p : phrases) shown += "[" + p.substr(0, 40) + (p.size() > 40 ? "…" : "") + "] ";
  return shown;
}

std::string CrashState::Check(const Leftover& left, const std::string& oldText, const std::string& newText,
                              Operation next) {
  const Files& state = left.files;
  Materialise(folder_.path(), keeper_, state);
  const bool fileThere = state.contains(kFile);
  // Loading reads the old or the new phrases, and changes nothing.
  PhraseMemory loader(path_);
  const auto loadError = IoErrorOf([&] { loader.LoadPhrases(); });
  if (loadError && !(loadError->code == 2 && !fileThere)) return "load failed: " + loadError->message;
  const std::vector<std::string> loaded = Phrases(loader);
  const bool old = loaded == model::ReadPhrases(oldText), done = loaded == model::ReadPhrases(newText);
  if (!old && !done) return "loaded neither the old nor the new phrases: " + Show(loaded);
  if (left.returned && !done) return "the operation had returned, but its phrases are not there";
  if (FilesIn(folder_.path()) != state) return "loading changed the folder";

  // The next operation of another run starts from what the load saw.
  const std::string& seen = old ? oldText : newText;
  std::string expected;
  switch (next) {
    case Operation::kLearn:
      expected = seen;
      model::Append(expected, kNextPhrase);
      RunOperation(next, path_, {kNextPhrase});
      break;
    case Operation::kBatchLearn:
      expected = seen;
      for (const auto& line : Lines("после", 2, 0)) model::Append(expected, line);
      RunOperation(next, path_, Lines("после", 2, 0));
      break;
    case Operation::kErase:
      RunOperation(next, path_, {});
      break;
  }
  const Files after = FilesIn(folder_.path());
  if (after.size() != 1 || !after.contains(kFile)) return "the next operation left a rollback record behind";
  if (model::ReadPhrases(after.at(kFile)) != model::ReadPhrases(expected))
    return std::string("after the next ") + NameOf(next) + " the file holds " +
           Show(model::ReadPhrases(after.at(kFile)));
  return {};
}

TEST_P(CrashState, EveryStateLoadsOldOrNewAndTheNextOperationIsWhole) {
  const CrashCase& c = GetParam();
  if (c.before && !c.leftOver) WriteFile(path_, *c.before);
  if (c.before && c.leftOver) {
    // As the append left it: cut at a Ctrl-Z near the end, its bytes after.
    const std::size_t from = c.before->size() > 128 ? c.before->size() - 128 : 0;
    const std::size_t start = std::min(c.before->find('\x1A', from), c.before->size());
    WriteFile(path_, c.before->substr(0, start) + *c.leftOver);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    const rollback::Record record{static_cast<std::uint64_t>(st.st_ino), start, c.before->substr(start)};
    WriteFile(folder_.File(rollback::RecordName(kFile)), rollback::Encode(record));
  }
  const Files initial = FilesIn(folder_.path());
  const std::string oldText = c.before.value_or(""), newText = NewText(c);

  std::vector<Op> ops;
  int syncs = 0;
  {
    OpRecorder recorder(folder_.path());
    ASSERT_NO_THROW(RunOperation(c.operation, path_, c.lines));
    ops = recorder.ops();
    syncs = recorder.syncs();
  }
  ASSERT_EQ(FilesIn(folder_.path()), (Files{{kFile, newText}})) << "the operation itself left the wrong file";
  ASSERT_FALSE(ops.empty());
  ASSERT_GT(syncs, 0);
  ASSERT_EQ(::link(path_.c_str(), keeper_.c_str()), 0);

  const std::vector<Leftover> states = CrashStates(initial, ops);
  int failures = 0;
  std::string first;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const Operation next = static_cast<Operation>(i % 3);
    const std::string failure = Check(states[i], oldText, newText, next);
    if (!failure.empty() && failures++ == 0) {
      first = "state " + std::to_string(i) + " (";
      for (const auto& [name, bytes] : states[i].files) first += name + ": " + std::to_string(bytes.size()) + " bytes; ";
      first += "): " + failure;
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(failures, 0) << first;
  std::cout << "[ crash states ] " << c.name << ": " << ops.size() << " file operations (" << syncs << " of them syncs), "
            << states.size() << " states\n";
  checked_[NameOf(c.operation)] += static_cast<int>(states.size());
  RecordProperty("crash_states", static_cast<int>(states.size()));
}

const std::string kLines = "a\r\nb\r\n";

INSTANTIATE_TEST_SUITE_P(
    Crash, CrashState,
    ::testing::Values(
        CrashCase{"LearnAfterLines", Operation::kLearn, kLines, {std::string("кот спит"_cp)}, {}},
        CrashCase{"LearnAfterACtrlZTail", Operation::kLearn, "a\r\n\x1Axyz", {"c"}, {}},
        // A hand-made last line without a line end is still joined, as ever.
        CrashCase{"LearnOntoALineWithoutItsEnd", Operation::kLearn, "a\r\nb", {"c"}, {}},
        CrashCase{"LearnMakingTheFile", Operation::kLearn, std::nullopt, {"c"}, {}},
        CrashCase{"LearnALongPhrase", Operation::kLearn, std::string(5000, 'o') + "\r\n", Lines("длинная"_cp, 1, 20000), {}},
        CrashCase{"LearnAfterAnUnfinishedAppend", Operation::kLearn, kLines, {"c"}, "torn fragm"},
        CrashCase{"BatchLearn", Operation::kBatchLearn, kLines + std::string(3001, 'o') + "\r\n", Lines("строка"_cp, 12000, 14), {}},
        CrashCase{"BatchLearnAmongKnownLines", Operation::kBatchLearn, kLines, AmongKnown("a", 2000, 40), {}},
        CrashCase{"BatchLearnAfterACtrlZTail", Operation::kBatchLearn, "a\r\n\x1Az", Lines("b", 400, 10), {}},
        CrashCase{"BatchLearnMakingTheFile", Operation::kBatchLearn, std::nullopt, Lines("b", 500, 10), {}},
        CrashCase{"BatchLearnAfterAnUnfinishedAppend", Operation::kBatchLearn, kLines, Lines("b", 500, 10), std::string(5000, '\0')},
        CrashCase{"Erase", Operation::kErase, kLines, {}, {}},
        CrashCase{"EraseAfterAnUnfinishedAppend", Operation::kErase, "a\r\n\x1Axyz", {}, "torn"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
