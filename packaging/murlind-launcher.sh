#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Мурлинд in the user's own data folder, with a phrase file there:
# the program keeps "fraz.fra" in the folder it is started in, so starting it
# always here makes the vocabulary outlast each run, whether it is started
# from the menu or typed in a terminal.
set -u

# The program lives under libexec, found from this script wherever the tree
# was installed; a symlink to the script (e.g. in ~/bin) still leads back.
self=$0
case $self in
  */*) ;;
  *) self=$(command -v -- "$self") ;;
esac
if resolved=$(readlink -f -- "$self" 2>/dev/null) && [ -n "$resolved" ]; then
  self=$resolved
fi
program=$(dirname -- "$self")/@MURLIND_PROGRAM_FROM_BINDIR@

# Asked in a terminal, it answers there instead of opening the window.
case ${1:-} in
  --version)
    echo "murlind @PROJECT_VERSION@"
    exit 0
    ;;
  --help)
    # The language gettext would choose: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG.
    case ${LANGUAGE:-${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}} in
      ru*)
        cat <<'EOF'
Использование: murlind [--help | --version]

Запускает Мурлинда, программу-собеседника, в папке данных пользователя
($XDG_DATA_HOME/@MURLIND_APP_ID@, по умолчанию
~/.local/share/@MURLIND_APP_ID@), где лежит его файл с фразами fraz.fra.

  --help     показать эту справку и выйти
  --version  показать версию и выйти

Беседа в терминале: murlind-cli. Подробнее: man murlind.
EOF
        ;;
      *)
        cat <<'EOF'
Usage: murlind [--help | --version]

Starts Мурлинд, the conversation program, in the user's data folder
($XDG_DATA_HOME/@MURLIND_APP_ID@, by default ~/.local/share/@MURLIND_APP_ID@),
where its phrase file fraz.fra lives.

  --help     show this help and exit
  --version  show the version and exit

To talk in a terminal: murlind-cli. More: man murlind.
EOF
        ;;
    esac
    exit 0
    ;;
esac

# Only this script hands these over; none may come from elsewhere.
unset MURLIND_LAUNCHER_FAILURE MURLIND_FIRST_SAVE_FOLDER MURLIND_DATA_FOLDER

# Started from the menu nobody reads standard error, so the program itself
# shows the failure in its error box and ends.
fail() {
  echo "murlind: $1" >&2
  MURLIND_LAUNCHER_FAILURE=$1
  export MURLIND_LAUNCHER_FAILURE
  exec "$program"
}

home=${HOME:-}
case $home in
  /*) ;;
  *) home= ;;
esac

data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  # A relative or empty value is invalid for XDG_DATA_HOME; fall back.
  *)
    [ -n "${HOME:-}" ] || fail "Cannot find the data folder: HOME is not set"
    [ -n "$home" ] || fail "Cannot find the data folder: HOME is not an absolute path ($HOME)"
    data_home=$home/.local/share
    ;;
esac
data_dir=$data_home/@MURLIND_APP_ID@

# Private by default, as data folders under XDG_DATA_HOME should be.
if ! reason=$(umask 077 && LC_ALL=C mkdir -p -- "$data_dir" 2>&1); then
  if [ -e "$data_dir" ] && [ ! -d "$data_dir" ]; then
    reason="Not a directory"
  else
    reason=${reason##*: }
  fi
  fail "Cannot create folder $data_dir: $reason"
fi
cd -- "$data_dir" 2>/dev/null || fail "Cannot open folder $data_dir: Permission denied"

# In a folder another user owns or may write to, that user could have put a
# phrase file (or a link to one of this user's files) in place. Once the
# folder held as the current one is this user's alone, nobody else can.
refuse() {
  cd - >/dev/null || cd /
  fail "$1"
}
[ -O . ] || refuse "Refusing the data folder $data_dir: it belongs to another user"
case $(stat -c %A . 2>/dev/null) in
  ?????w* | ????????w*) refuse "Refusing the data folder $data_dir: other users can write to it (chmod go-w closes it)" ;;
esac
[ ! -L fraz.fra ] || refuse "Refusing $data_dir/fraz.fra: a symbolic link stands in the phrase file's place"

# An empty phrase file makes the first start a conversation, not "File not
# found.". Whatever stands under that name is left alone (a device or a
# pipe is the program's to refuse); noclobber creates the file exclusively,
# so a second start racing this one cannot empty a file the first has begun.
if [ ! -e fraz.fra ] && [ ! -L fraz.fra ]; then
  (set -C && umask 077 && : >fraz.fra) 2>/dev/null || :
fi

# The first save dialog opens where people keep their files, not in this
# hidden folder.
documents=
if [ -n "$home" ]; then
  documents=$(xdg-user-dir DOCUMENTS 2>/dev/null) || documents=
  [ -d "$documents" ] || documents=$home
fi
if [ -n "$documents" ]; then
  MURLIND_FIRST_SAVE_FOLDER=$documents
  export MURLIND_FIRST_SAVE_FOLDER
fi

# The folder is checked: the program refuses a link in the phrase file's
# place from now on too (O_NOFOLLOW).
MURLIND_DATA_FOLDER=1
export MURLIND_DATA_FOLDER
exec "$program" "$@"
