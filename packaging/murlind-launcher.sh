#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Murlind inside the user's own data folder: the program keeps its
# phrase file "fraz.fra" in the folder it is started in, so starting it
# always here makes the vocabulary outlast each run. Only the folder is
# made; the phrase file is left for the program itself to create.
set -eu

data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  # A relative or empty value is invalid for XDG_DATA_HOME; fall back.
  *) data_home=${HOME:?HOME is not set}/.local/share ;;
esac
data_dir=$data_home/@MURLIND_APP_ID@

# The program lives beside this script, wherever the tree was installed;
# a symlink to the script (e.g. in ~/bin) still leads back to it.
self=$0
case $self in
  */*) ;;
  *) self=$(command -v -- "$self") ;;
esac
if resolved=$(readlink -f -- "$self" 2>/dev/null) && [ -n "$resolved" ]; then
  self=$resolved
fi
bin_dir=$(CDPATH='' cd -- "$(dirname -- "$self")" && pwd)

# Private by default, as data folders under XDG_DATA_HOME should be.
(umask 077 && mkdir -p -- "$data_dir")
cd -- "$data_dir"
exec "$bin_dir/@MURLIND_EXECUTABLE@" "$@"
