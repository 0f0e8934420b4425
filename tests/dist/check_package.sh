#!/usr/bin/env bash
# Builds the .deb with CPack and checks it as Debian would: its fields and
# contents, lintian, that apt resolves its dependencies, that the programs
# run from the extracted package, and (as root, as in CI) that dpkg installs,
# runs the maintainer script and removes it.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/mq4duo-updater_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, installed size $(dpkg-deb --field "$deb" Installed-Size) KiB"

[ "$(dpkg-deb --field "$deb" Package)" = mq4duo-updater ] || fail "Package"
[ "$(dpkg-deb --field "$deb" Version)" = 3.22.1 ] || fail "Version"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libusb-1.0-0 libudev1 libc6; do
  grep -q "\b$library\b" <<< "$depends" || fail "Depends lacks $library"
done
if grep -Eiq 'umockdev|gtest|gmock|benchmark|-dev\b' <<< "$depends"; then fail "Depends names test or build packages"; fi

contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $6}')
for entry in "-rwxr-xr-x ./usr/bin/mq4duo-cli" "-rwxr-xr-x ./usr/bin/mq4duo-updater" \
             "-rw-r--r-- ./usr/lib/udev/rules.d/70-mq4duo-updater.rules" \
             "-rw-r--r-- ./usr/share/doc/mq4duo-updater/copyright"; do
  grep -qxF -- "$entry" <<< "$contents" || fail "contents lack: $entry"
done
if grep -q -- '-linux-gnu' <<< "$contents"; then fail "something is in the multiarch folder"; fi
dpkg-deb --info "$deb" postinst >/dev/null || fail "no postinst"

# Errors and warnings fail; infos are listed for the reader.
lintian_out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v 'running with root privileges') \
  || fail "lintian: $lintian_out"
[ -z "$lintian_out" ] || echo "$lintian_out"

apt_out=$(apt-get install --simulate -q "$deb" 2>&1) || fail "apt-get --simulate: $apt_out"
grep -q '^Inst mq4duo-updater ' <<< "$apt_out" || fail "apt-get --simulate does not install it: $apt_out"

dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/mq4duo-cli" --version | grep -q '^mq4duo-cli 3.22.1 ' || fail "extracted mq4duo-cli --version"
set +e
"$work/root/usr/bin/mq4duo-cli" --virtual --check >"$work/check.log" 2>&1
code=$?
set -e
[ "$code" = 10 ] || fail "extracted mq4duo-cli --virtual --check exits $code, not 10: $(cat "$work/check.log")"

# The postinst against a stand-in udevadm that logs its calls: where udev
# runs (its control socket exists, made in a mount namespace of our own) it
# re-triggers 1d2b devices and survives udevadm failing; where udev does not
# run it calls nothing.
dpkg-deb -e "$deb" "$work/control"
fake="$work/fakebin"
mkdir -p "$fake"
printf '#!/bin/sh\necho "$*" >> "$UDEVADM_LOG"\nexit "${UDEVADM_EXIT:-0}"\n' > "$fake/udevadm"
chmod +x "$fake/udevadm"
run_postinst() { # LOG EXIT WITH_UDEV
  local setup="true"
  [ "$3" = yes ] && setup='mkdir -p /run/udev && mount -t tmpfs tmpfs /run/udev && python3 -c "import socket; socket.socket(socket.AF_UNIX).bind(\"/run/udev/control\")"'
  UDEVADM_LOG=$1 UDEVADM_EXIT=$2 PATH="$fake:$PATH" unshare --mount --propagation private \
    sh -c "$setup && '$work/control/postinst' configure"
}
if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
  : > "$work/udev.log"
  run_postinst "$work/udev.log" 0 yes || fail "postinst fails where udev runs"
  grep -qx 'trigger --action=add --subsystem-match=usb --attr-match=idVendor=1d2b' "$work/udev.log" \
    || fail "postinst does not re-trigger 1d2b devices: $(cat "$work/udev.log")"
  run_postinst "$work/udev.log" 1 yes || fail "postinst fails when udevadm fails"
  : > "$work/udev.log"
  [ -S /run/udev/control ] || { run_postinst "$work/udev.log" 0 no || fail "postinst fails without udev"; }
  [ ! -s "$work/udev.log" ] || fail "postinst called udevadm without udev: $(cat "$work/udev.log")"
else
  echo "no mount namespace here: the postinst's udev branch is not tried"
fi

if [ "$(id -u)" = 0 ]; then
  if dpkg-query -W -f='${Status}' mq4duo-updater 2>/dev/null | grep -q "install ok installed"; then
    echo "mq4duo-updater is installed on this machine already: dpkg -i and -r are not tried"
  else
    dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
    [ -f /usr/lib/udev/rules.d/70-mq4duo-updater.rules ] || fail "the rule is not installed"
    set +e
    /usr/bin/mq4duo-cli --virtual --instant-device --yes --reconnect-searches 30 >"$work/run.log" 2>&1
    code=$?
    set -e
    [ "$code" = 0 ] || fail "installed mq4duo-cli exits $code: $(tail -5 "$work/run.log")"
    dpkg -r mq4duo-updater >"$work/dpkg-r.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg-r.log")"
    [ ! -e /usr/bin/mq4duo-cli ] && [ ! -e /usr/lib/udev/rules.d/70-mq4duo-updater.rules ] || fail "dpkg -r left files"
  fi
else
  echo "not root: dpkg -i and -r are not tried"
fi

if [ "$failures" -gt 0 ]; then
  echo "check_package: $failures problem(s)"
  exit 1
fi
echo "check_package: the .deb is complete, clean and installs"
