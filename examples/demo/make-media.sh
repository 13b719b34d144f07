#!/bin/sh
# Makes the media of the demo installation from the readable sources beside this script.
#
#   make-media.sh OUTPUT BUILD
#
# OUTPUT receives disk1 and disk2, the two disks of Morvane Demo Client 2.0, and
# previous, the media of version 1.0 that prepares the machine the demo upgrades; the
# same two disks also as images: disk1.iso (a CD, made by xorriso) and disk2.img (a
# 1.44 MB floppy, made by mkfs.fat and mcopy), with the volume labels of the disks.
# BUILD is the build directory that holds the bunch and demo-media tools. The program
# files are PE images written by demo-media, the archives are made by bunch and the
# driver is compressed by mscompress; instinfo.ini gets the sizes and disk titles of the
# files as they ended up on the disks. OUTPUT is replaced only when all of it is made.
set -eu

if [ "${1:-}" = "--help" ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
if [ $# -ne 2 ]; then
  echo "usage: make-media.sh OUTPUT BUILD (see --help)" >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
output=$1
bunch=$2/tools/bunch/bunch
demo_media=$2/tools/demo-media/demo-media
for tool in "$bunch" "$demo_media"; do
  [ -x "$tool" ] || { echo "make-media.sh: $tool is not built" >&2; exit 1; }
done
for program in mscompress mkfs.fat mcopy xorriso; do
  command -v "$program" >/dev/null || { echo "make-media.sh: $program is not installed" >&2; exit 1; }
done

# Every file on the disks carries the release date; the members of the archives are
# older, so an installed member shows the date of its archive entry, not of the archive.
release_date="1997-06-16 12:00:00 UTC"
member_date="1997-06-02 08:30:00 UTC"

mkdir -p "$(dirname "$output")"
# Absolute, so that the steps that work inside a disk's directory still find the stage.
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
stage=$(mktemp -d "$output.new.XXXXXX")
trap 'rm -rf "$stage"' EXIT
disk1=$stage/disk1
disk2=$stage/disk2
previous=$stage/previous
work=$stage/work
mkdir -p "$disk1/system" "$disk2" "$previous" "$work/mvxclnt" "$work/tools"

# Disk 1: the script, the core files, the shared libraries for vercopy, the samples.
cp "$here/setup.dat" "$here/instinfo.ini" "$disk1/"
cp -R "$here/disk1/." "$disk1/"
"$demo_media" dll "$disk1/mvxnet.dll" 2.0.0.0
"$demo_media" dll "$disk1/system/mvxsock.dll" 2.0.0.0
"$demo_media" dll "$disk1/system/mvxcomm.dll" 1.0.0.0
cp "$here/mvxtcp.386" "$work/mvxtcp.386"
mscompress "$work/mvxtcp.386"
mv "$work/mvxtcp.386_" "$disk1/mvxtcp.38_"

# The archives: the client compressed on disk 1, the tools stored on disk 2.
cp "$here/mvxclnt/mvxclnt.hlp" "$work/mvxclnt/"
"$demo_media" exe "$work/mvxclnt/mvxclnt.exe" 2.0.0.0
"$demo_media" exe "$work/mvxclnt/mvxmon.exe" 2.0.0.0
cp "$here/tools/tools.txt" "$work/tools/"
"$demo_media" exe "$work/tools/mvxping.exe" 2.0.0.0
"$demo_media" exe "$work/tools/mvxtrace.exe" 2.0.0.0
touch -d "$member_date" "$work"/mvxclnt/* "$work"/tools/*
"$bunch" create "$disk1/mvxclnt.bch" "$work/mvxclnt/mvxclnt.exe" "$work/mvxclnt/mvxmon.exe" \
  "$work/mvxclnt/mvxclnt.hlp" >/dev/null
"$bunch" create "$disk2/tools.bch" --stored "$work/tools/mvxping.exe" "$work/tools/mvxtrace.exe" \
  "$work/tools/tools.txt" >/dev/null

# Disk 2: the guide.
cp -R "$here/disk2/." "$disk2/"

# What the engine reads of the sizes and disks. Keys are the sources as setup.dat and
# instinfo.ini name them: paths relative to the disk, with backslashes.
size() { wc -c <"$1" | tr -d ' '; }
# The files of a disk that the copy run may look for, sorted.
copied_files() {
  (cd "$1" && find . -type f ! -name setup.dat ! -name instinfo.ini | sed 's|^\./||' | LC_ALL=C sort)
}
key() { printf '%s' "$1" | tr '/' '\\'; }
{
  printf '\n[files]\n'
  for disk in "$disk1" "$disk2"; do
    copied_files "$disk" | grep -v '\.bch$' | while read -r file; do
      printf '%s=%s\n' "$(key "$file")" "$(size "$disk/$file")"
    done
  done
  for archive in mvxclnt tools; do
    total=0
    printf '\n[%s.bch]\n' "$archive"
    for member in "$work/$archive"/*; do
      printf '%s=%s\n' "$(basename "$member")" "$(size "$member")"
      total=$((total + $(size "$member")))
    done
    printf 'totalsize=%s\n' "$total"
  done
  printf '\n[disks]\n'
  for number in 1 2; do
    disk=$stage/disk$number
    copied_files "$disk" | while read -r file; do
      printf '%s=Morvane Demo Client Disk %s\n' "$(key "$file")" "$number"
    done
  done
} >>"$disk1/instinfo.ini"

# The labels: disk 1 has a label file, which names the edition, and a volume label;
# disk 2 has a volume label only.
: >"$disk1/MINI.LBL"
echo MVXDEMO1 >"$disk1/.windows-label"
echo MVXDEMO2 >"$disk2/.windows-label"

# Version 1.0: the library and the shared libraries that the demo finds installed.
cp "$here/previous/setup.dat" "$previous/"
"$demo_media" dll "$previous/mvxnet.dll" 1.0.0.0
"$demo_media" dll "$previous/mvxsock.dll" 1.5.0.0
"$demo_media" dll "$previous/mvxcomm.dll" 3.0.0.0

find "$disk1" "$disk2" "$previous" -type f -exec touch -d "$release_date" {} +

# The disks as images. The label files of the directories become volume labels; FAT keeps
# local times, so mcopy runs in UTC, the machine's clock.
xorriso -as mkisofs -quiet -J -r -V MVXDEMO1 -m .windows-label -o "$stage/disk1.iso" "$disk1" 2>/dev/null
mkfs.fat -C -n MVXDEMO2 -i 4d565832 "$stage/disk2.img" 1440 >/dev/null
# One mcopy per entry of the disk; find would not stop at one that fails.
(cd "$disk2" && for entry in *; do
  TZ=UTC MTOOLS_NO_VFAT=0 mcopy -s -m -Q -i "$stage/disk2.img" "$entry" ::/ || exit 1
done)
rm -rf "$work"
# mktemp made the stage for its owner alone; media are for every user of the machine.
chmod 755 "$stage"
rm -rf "$output"
mv "$stage" "$output"
trap - EXIT
