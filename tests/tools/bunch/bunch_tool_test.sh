#!/bin/bash
# End-to-end tests of the bunch tool: bunch_tool_test.sh PATH-TO-BUNCH
set -u
BUNCH=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect CODE COMMAND...: runs the tool, keeps stdout and stderr in out and err.
expect() {
    local want=$1; shift
    "$BUNCH" "$@" > out 2> err
    local got=$?
    [ "$got" = "$want" ] || fail "bunch $* exited $got, not $want: $(head -3 err)"
}
byte() { printf "\\$(printf '%03o' "$1")"; }
le32() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); byte $((($1 >> 16) & 255)); byte $((($1 >> 24) & 255)); }
# member NAME METHOD DATAFILE [UNPACKED]: one raw member on stdout.
member() {
    local name=$1 method=$2 data=$3
    local size; size=$(stat -c %s "$data")
    local unpacked=${4:-$size}
    printf 'bch\0\2'; byte "$method"; byte $((${#name} + 1)); byte 0
    le32 "$unpacked"; le32 "$size"; printf '\x00\x60\x21\x5a'; printf '\0\0\0\0\0\0\0\0'
    printf '%s\0' "$name"; cat "$data"
}

# Inputs: text, random bytes, an empty file, a run; dated on even seconds (MS-DOS times).
mkdir in
for i in $(seq 1 400); do echo "line $i of the readme: setup engine, network client, archive"; done > in/readme.txt
head -c 70000 /dev/urandom > in/data.bin
: > in/empty
head -c 200000 /dev/zero | tr '\0' 'a' > in/run.txt
touch -d '2001-02-03 04:05:06 UTC' in/readme.txt
touch -d '1999-12-31 23:59:58 UTC' in/data.bin

# Help and usage errors.
expect 0 --help; grep -q "usage: bunch create" out || fail "--help shows no usage"
expect 2
expect 2 frob
expect 2 list
expect 2 list a b
expect 2 test
expect 2 extract only-archive
expect 2 create
expect 2 create a.bch
expect 2 create a.bch --frob in/readme.txt
grep -q "'--frob'" err || fail "an unknown option is not quoted"

# Create, list, test, extract everything.
expect 0 create a.bch in/readme.txt in/data.bin in/empty in/run.txt
[ -f a.bch ] && [ ! -e a.bch.part ] || fail "create left no archive, or its temporary file"
expect 0 list a.bch
grep -Eq '^ +24[0-9]{3} +[0-9]+  lzw +2001-02-03 04:05:06  readme.txt$' out || fail "list: readme.txt line: $(cat out)"
grep -Eq '^ +70000 +70000  stored +1999-12-31 23:59:58  data.bin$' out || fail "list: random data is not stored plain"
grep -q ' 4 members$' out || fail "list: no member count"
expect 0 test a.bch
grep -q "4 members, whole" out || fail "test: $(cat out)"
expect 0 extract a.bch x
for f in readme.txt data.bin empty run.txt; do cmp -s "in/$f" "x/$f" || fail "extract: $f differs"; done
[ "$(stat -c %Y x/readme.txt)" = "$(date -d '2001-02-03 04:05:06 UTC' +%s)" ] || fail "extract: readme.txt has not the member's time"
[ "$(stat -c %Y x/data.bin)" = "$(date -d '1999-12-31 23:59:58 UTC' +%s)" ] || fail "extract: data.bin has not the member's time"

# --stored keeps every member plain.
expect 0 create s.bch --stored in/readme.txt in/run.txt
expect 0 list s.bch
grep -q lzw out && fail "--stored compressed a member"
expect 0 extract s.bch xs
cmp -s in/run.txt xs/run.txt || fail "stored run.txt differs"

# Named members, without regard to case; one that is missing fails.
expect 0 extract a.bch named README.TXT Run.Txt
[ -f named/readme.txt ] && [ -f named/run.txt ] && [ ! -e named/data.bin ] || fail "named extraction: $(ls named)"
expect 1 extract a.bch named2 readme.txt nothere.txt
grep -q "no member 'nothere.txt'" err || fail "a missing member is not named: $(cat err)"

# An empty archive is whole and has no members.
: > empty.bch
expect 0 list empty.bch
expect 0 test empty.bch
expect 0 extract empty.bch xe

# Missing archive: exit 1 with the path quoted.
expect 1 list nothere.bch
grep -q "'nothere.bch'" err || fail "the missing archive is not quoted: $(cat err)"

# Create refuses two files with one member name, and leaves nothing behind.
mkdir other; echo other > other/README.TXT
expect 1 create dup.bch in/readme.txt other/README.TXT
[ ! -e dup.bch ] && [ ! -e dup.bch.part ] || fail "a refused create left a file"

# A truncated archive: the members before the cut are extracted, exit 1, one line.
size=$(stat -c %s a.bch)
head -c $((size - 100)) a.bch > cut.bch
expect 1 test cut.bch
[ "$(wc -l < err)" = 1 ] || fail "test of a truncated archive: $(cat err)"
grep -q "member 'run.txt'" err || fail "the cut member is not named: $(cat err)"
expect 1 list cut.bch
expect 1 extract cut.bch xc
cmp -s in/readme.txt xc/readme.txt || fail "the members before the cut are not extracted"
[ ! -e xc/run.txt ] || fail "the cut member left a file of $(stat -c %s xc/run.txt) bytes"
[ -z "$(ls -A xc | grep '^\.')" ] || fail "the cut member left a temporary: $(ls -A xc)"
mkdir xc2; echo old > xc2/run.txt
expect 1 extract cut.bch xc2 run.txt
[ "$(cat xc2/run.txt)" = old ] || fail "the cut member replaced the file there"
head -c 20 a.bch > cut2.bch
expect 1 test cut2.bch
grep -q "inside a member header" err || fail "a cut header: $(cat err)"

# A damaged compressed member: test names it; the next member is still read.
cp a.bch bad.bch
printf '\xff\xff\xff\xff\xff\xff' | dd of=bad.bch bs=1 seek=200 conv=notrunc 2> /dev/null
expect 1 test bad.bch
grep -q "member 'readme.txt'" err || fail "the damaged member is not named: $(cat err)"
expect 1 extract bad.bch xb
cmp -s in/data.bin xb/data.bin || fail "the member after a damaged one is not extracted"
[ ! -e xb/readme.txt ] || fail "the damaged member left a file"

# Garbage is a damaged archive.
head -c 5000 /dev/urandom > garbage.bch
expect 1 test garbage.bch
expect 1 list garbage.bch

# Hostile names are never written outside the destination.
echo evil > evil.dat
for name in '../evil1' '/tmp/evil2' 'C:evil3' 'a\evil4' '..' '.' '   '; do member "$name" 0 evil.dat; done > hostile.bch
member 'fine.txt' 0 evil.dat >> hostile.bch
mkdir -p dest/inner
expect 1 extract hostile.bch dest/inner
[ "$(grep -c skipping err)" = 7 ] || fail "hostile names are not all reported: $(cat err)"
[ -f dest/inner/fine.txt ] || fail "the plain member after hostile ones is not extracted"
[ ! -e dest/evil1 ] && [ ! -e /tmp/evil2 ] && [ "$(ls dest/inner)" = fine.txt ] || fail "a hostile member was written: $(ls -R dest)"

# Names with control bytes or characters Windows refuses: skipped by extract, escaped by list.
esc=$(printf '\033]0;owned\007')
{ member "a${esc}b" 0 evil.dat; member "$(printf 'forged\nline')" 0 evil.dat; member 'q?.txt' 0 evil.dat; } > control.bch
expect 1 extract control.bch xcontrol
[ "$(grep -c skipping err)" = 3 ] || fail "names with control bytes are not all refused: $(cat err)"
[ -z "$(ls -A xcontrol 2> /dev/null)" ] || fail "a member with a control byte was written: $(ls -A xcontrol)"
expect 0 list control.bch
grep -q 'a\\x1b\]0;owned\\x07b$' out || fail "list does not escape control bytes: $(cat -v out)"
! grep -q "$(printf '\033')" out || fail "list printed an escape byte"
[ "$(grep -c 'forged' out)" = 1 ] && ! grep -q '^line' out || fail "a name forged a line: $(cat -v out)"

# A link in the destination is replaced, not written through.
mkdir xl; echo keep > target.txt; ln -s ../target.txt xl/readme.txt
expect 0 extract a.bch xl readme.txt
[ "$(cat target.txt)" = keep ] || fail "extraction wrote through a link"
cmp -s in/readme.txt xl/readme.txt || fail "the link was not replaced by the member"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all bunch tool tests passed"
