#!/usr/bin/env bash
# Installs the build into a staging folder as a package build would
# (DESTDIR, prefix /usr) and checks what lands there: paths and modes, the
# udev rule outside the multiarch folder, the desktop entry and AppStream
# data through their validators, icon sizes, man pages without warnings, and
# the CLI's --help against its man page.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
id=com.mixora.mq4duo_updater
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

# DESTDIR-clean: every file the install names is under the prefix and landed
# in the stage (the manifest lists them without DESTDIR).
while read -r path; do
  case "$path" in /usr/*) ;; *) fail "installed outside the prefix: $path" ;; esac
  [ -f "$stage$path" ] || fail "not in the stage: $path"
done < "$build/install_manifest.txt"

# path mode
expected="usr/bin/mq4duo-cli 755
usr/bin/mq4duo-updater 755
usr/lib/udev/rules.d/70-mq4duo-updater.rules 644
usr/share/applications/$id.desktop 644
usr/share/metainfo/$id.metainfo.xml 644
usr/share/icons/hicolor/scalable/apps/$id.svg 644
usr/share/man/man1/mq4duo-cli.1.gz 644
usr/share/man/man1/mq4duo-updater.1.gz 644
usr/share/doc/mq4duo-updater/copyright 644
usr/share/doc/mq4duo-updater/changelog.gz 644"
for size in 16 24 32 48 64 128 256; do
  expected+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/$id.png 644"
done
while read -r path mode; do
  if [ ! -f "$stage/$path" ]; then fail "missing $path"; continue; fi
  actual=$(stat -c %a "$stage/$path")
  [ "$actual" = "$mode" ] || fail "$path has mode $actual, not $mode"
done <<< "$expected"
installed=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
listed=$(cut -d' ' -f1 <<< "$expected" | sort)
[ "$installed" = "$listed" ] || fail "installed files differ from the list: $(diff <(echo "$listed") <(echo "$installed") | grep '^[<>]' | tr '\n' ' ')"

# udev reads /usr/lib/udev, never the multiarch library folder.
if find "$stage/usr/lib" -path '*-linux-gnu*' | grep -q .; then fail "something went into the multiarch folder"; fi
rule="$stage/usr/lib/udev/rules.d/70-mq4duo-updater.rules"
for product in 2400 2402; do
  grep -Eq "^SUBSYSTEM==\"usb\", ATTR\{idVendor\}==\"1d2b\", ATTR\{idProduct\}==\"$product\", TAG\+=\"uaccess\", GROUP=\"plugdev\", MODE=\"0660\"$" "$rule" \
    || fail "the rule has no exact line for 1d2b:$product"
done
[ "$(grep -c '^SUBSYSTEM' "$rule")" = 2 ] || fail "the rule matches more than the two products"

desktop="$stage/usr/share/applications/$id.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
grep -qx "StartupWMClass=mq4duo-updater" "$desktop" || fail "StartupWMClass is not the window's class"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -qx "Name=MQ4DUO Updater" "$desktop" || fail "Name"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$stage/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"

metainfo="$stage/usr/share/metainfo/$id.metainfo.xml"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
python3 - "$metainfo" "$id" <<'PY' || fail "metainfo content"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
want = {
    "id": root.findtext("id") == sys.argv[2],
    "launchable": root.findtext("launchable") == sys.argv[2] + ".desktop",
    "modaliases": sorted(m.text for m in root.iter("modalias")) == ["usb:v1D2Bp2400d*", "usb:v1D2Bp2402d*"],
    "cli binary": "mq4duo-cli" in [b.text for b in root.iter("binary")],
    "release": [r.get("version") for r in root.iter("release")] == ["3.22.1"],
    "content rating": root.find("content_rating") is not None,
}
bad = [k for k, ok in want.items() if not ok]
print("metainfo: wrong " + ", ".join(bad) if bad else "metainfo: ok")
sys.exit(1 if bad else 0)
PY

# Each PNG is as large as its folder says; the window icon is the 32 px one.
python3 - "$stage/usr/share/icons/hicolor" "$id" "$stage/usr/bin/mq4duo-updater" <<'PY' || fail "icons"
import pathlib, struct, sys
root, ident, program = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
bad = []
for png in sorted(root.glob("*/apps/%s.png" % ident)):
    data = png.read_bytes()
    w, h = struct.unpack(">II", data[16:24])
    size = png.parent.parent.name
    if data[:8] != b"\x89PNG\r\n\x1a\n" or f"{w}x{h}" != size:
        bad.append(f"{size}: {w}x{h}")
icon32 = (root / "32x32/apps" / (ident + ".png")).read_bytes()
if icon32 not in program.read_bytes():
    bad.append("the 32 px icon is not embedded in mq4duo-updater")
print("icons: " + ("; ".join(bad) if bad else "ok"))
sys.exit(1 if bad else 0)
PY

for page in "$stage"/usr/share/man/man1/*.1.gz; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man $page"
  [ -z "$out" ] || fail "man warnings in $(basename "$page"): $out"
done

# Every option of --help is in the man page, and the man page names no other.
help_options=$("$stage/usr/bin/mq4duo-cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
man_options=$(zcat "$stage/usr/share/man/man1/mq4duo-cli.1.gz" | sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ "$help_options" = "$man_options" ] \
  || fail "--help and man page differ: $(diff <(echo "$help_options") <(echo "$man_options") | grep '^[<>]' | tr '\n' ' ')"
"$stage/usr/bin/mq4duo-cli" --version | grep -q "^mq4duo-cli 3.22.1 " || fail "installed mq4duo-cli --version"

if [ "$failures" -gt 0 ]; then
  echo "check_install: $failures problem(s)"
  exit 1
fi
echo "check_install: the staged install is complete and valid"
