// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real murlind-cli with given arguments, standard input and
// environment, and collects what it wrote and how it ended.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace murlind::testing {

struct CliRun {
  int status = -1;  // exit status, or -1 when it did not exit
  std::string out;
  std::string err;
};

// The locale variables of a run. C.UTF-8 is built into the C library, so a
// language chosen by LANGUAGE works on a system with no locale generated.
using Language = std::map<std::string, std::string>;
inline const Language kRussian{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "ru"}};
inline const Language kEnglish{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en"}};

inline constexpr const char* kLocaleVariables[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC"};

// Clears every locale variable of this process, then sets `language`'s.
inline void UseLanguage(const Language& language) {
  for (const char* name : kLocaleVariables) ::unsetenv(name);
  for (const auto& [name, value] : language) ::setenv(name.c_str(), value.c_str(), 1);
}

// Runs murlind-cli in Russian unless `env` names a locale variable: then
// only those it names are set (an empty LC_ALL counts as unset).
inline CliRun RunCli(const std::vector<std::string>& args, const std::string& input = {},
                     const std::map<std::string, std::string>& env = {}) {
  TempFolder io("/dev/shm");
  const std::string in = io.File("in"), out = io.File("out"), err = io.File("err");
  WriteFile(in, input);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int i = ::open(in.c_str(), O_RDONLY), o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
              e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (i < 0 || o < 0 || e < 0 || ::dup2(i, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
    ::unsetenv("MURLIND_CLI_CLOCK");
    bool localeGiven = false;
    for (const char* name : kLocaleVariables) localeGiven = localeGiven || env.contains(name);
    UseLanguage(localeGiven ? Language{} : kRussian);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(MURLIND_CLI_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(MURLIND_CLI_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  CliRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

}  // namespace murlind::testing
