#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Russian catalogue translates every message the sources mark, with the
# same %s in each, and holds no message the sources lost.
#
# usage: catalogue_test.sh CLI_SOURCE_FOLDER
set -eu
cli=$1
pot=$(mktemp)
trap 'rm -f -- "$pot"' EXIT
xgettext --language=C++ --keyword=_ --keyword=N_ --keyword=TranslatedPlural:1,2 --from-code=UTF-8 \
  --no-location -o "$pot" "$cli"/*.cpp
msgcmp "$cli/po/ru.po" "$pot"
msgfmt --check --output-file=/dev/null "$cli/po/ru.po"
stale=$(msgattrib --only-obsolete "$cli/po/ru.po")
[ -z "$stale" ] || { echo "obsolete entries in ru.po" >&2; exit 1; }
# msgcmp checks one way only: every entry of the catalogue must be used too.
unused=$(msgcomm --unique "$cli/po/ru.po" "$pot" | grep -c '^msgid ' || true)
[ "$unused" = 0 ] || { echo "ru.po holds $unused messages the sources do not use" >&2; msgcomm --unique "$cli/po/ru.po" "$pot" >&2; exit 1; }
echo "catalogue: every message translated"
