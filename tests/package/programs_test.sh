#!/bin/sh
# The installed programs: --version prints the project's version, and each manual page has
# the sections a page needs and formats without a warning from groff.
#   programs_test.sh VERSION PAGES-DIR PROGRAM=PATH...
set -u
version=$1
pages=$2
shift 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for pair in "$@"; do
  program=${pair%%=*}
  path=${pair#*=}
  shown=$("$path" --version) || fail "$program --version exited $?"
  case "$shown" in
    "$program $version" | "$program (setup-engine) $version") ;;
    *) fail "$program --version printed \"$shown\"" ;;
  esac
  page=$pages/$program.1
  [ -s "$page" ] || { fail "$page is missing"; continue; }
  for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
    grep -qx ".SH $section" "$page" || fail "$program.1 has no section $section"
  done
  grep -qx "$(echo "$program" | sed 's/-/\\\\-/g') \\\\- .*" "$page" || fail "$program.1 has no NAME line"
  if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns of $program.1: $warnings"
  else
    echo "groff is not installed: the pages are not formatted"
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "programs_test.sh: $# programs checked"
