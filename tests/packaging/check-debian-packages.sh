#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Checks the Debian packages that scripts/package-debian.sh made in DEB_DIR:
# - lintian reports no error on them;
# - apt-get installs them (as root, on this system), after which
#   /usr/bin/zavdecode --version finds the library, the README's example
#   compiles with plain cc and pkg-config --cflags --libs zavgen and runs, and
#   a CMake project finds the package without being told where;
# - apt-get removes them again, and nothing of them is left.
# The system is changed only between install and removal; packages of these
# names that were installed before are replaced and removed too.
# Usage: check-debian-packages.sh DEB_DIR
# Exit 77 when neither root nor sudo without a password is available.
set -euo pipefail
. "$(dirname "$0")/common.sh"
debs=$(realpath "$1")
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}
if ! as_root true 2>/dev/null; then
    echo "SKIP: installing packages needs root or sudo without a password"
    exit 77
fi

version=$(sed -n 's/^project(zav VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
abi=$(sed -n 's/^#define ZAV_ABI_VERSION //p' "$root/audio/interface/zav.h")
arch=$(dpkg --print-architecture)
packages=("libzav$abi" libzav-dev zavdecode)
files=()
for package in "${packages[@]}"; do
    file=$debs/${package}_${version}_$arch.deb
    [ -f "$file" ] || fail "no $file"
    files+=("$file")
done

# apt's download user reads the files from a folder open to it.
chmod 755 "$work"

echo "--- lintian"
status=0
lintian --fail-on error "${files[@]}" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/    /' || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "    no errors"

cp "${files[@]}" "$work/"
chmod 644 "$work"/*.deb
apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }
remove() { apt_get remove --purge -y -qq "${packages[@]}" >"$work/remove.log" 2>&1; }
cleanup() {
    remove || cat "$work/remove.log"
    rm -rf "$work"
}
for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        echo "    note: $package was installed before; it is replaced and removed"
    fi
done

echo "--- apt-get install ./*.deb"
trap cleanup EXIT
apt_get install -y -qq "${files[@]/#$debs/$work}" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get install"; }
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" ||
        fail "$package is not installed"
done
# grep reads the whole listing: with -q it would stop at the match, and
# ldconfig's writing into the closed pipe would fail the pipeline.
/sbin/ldconfig -p | grep "libzavgen.so.$abi " >/dev/null ||
    fail "the linker cache does not know libzavgen.so.$abi"
echo "    installed; the linker cache knows the libraries"

out=$(cd / && env -u LD_LIBRARY_PATH -u ZAV_LIBRARY_PATH /usr/bin/zavdecode --version)
echo "$out" | sed 's/^/    /'
grep -q "libzavgen.so.$abi: version $version, build GN" <<<"$out" ||
    fail "zavdecode --version did not load the installed library"
[ -f /usr/share/man/man1/zavdecode.1.gz ] || fail "no manual page"

bash "$here/readme_example.sh" "$root/README.md" "$work/zav_version.c"
# shellcheck disable=SC2046 # the flags are words
cc "$work/zav_version.c" $(pkg-config --cflags --libs zavgen) -o "$work/zav_version" ||
    fail "cc with pkg-config --cflags --libs zavgen"
line=$(env -u LD_LIBRARY_PATH "$work/zav_version")
echo "    $line"
[[ $line == "zav $version, build GN of "* ]] || fail "the example's output"

cmake -S "$here/consumer" -B "$work/consumer" -DZAV_EXAMPLE="$work/zav_version.c" \
    -DZAV_MINIMAL_HOST="$root/tools/example/minimal_host.c" >"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; fail "find_package(zav) without a prefix path"; }
grep -F "zav $version from /usr/lib" "$work/consumer.log" | sed 's/^/    /'

echo "--- apt-get remove"
trap 'rm -rf "$work"' EXIT
remove || { cat "$work/remove.log"; fail "apt-get remove"; }
for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        fail "$package is still installed"
    fi
done
for file in /usr/bin/zavdecode /usr/include/zav/zav.h "/usr/lib/$(gcc -print-multiarch)/libzavgen.so.$abi"; do
    [ ! -e "$file" ] || fail "$file is left"
done
echo "    removed, nothing left"
echo "PASS: the Debian packages"
