#!/usr/bin/env bash
# Builds the Debian package of Sentinex and checks it with lintian, as root on Debian 12:
# build-deb/sentinex_<version>_<architecture>.deb, with the dependencies that dpkg-shlibdeps
# finds. Install it with `apt install ./build-deb/sentinex_*.deb`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if ! dpkg-query -W -f='${Status}' lintian 2>/dev/null | grep -q 'install ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian
fi
build="${SENTINEX_DEB_BUILD_DIR:-$root/build-deb}"
# The compiler and linker flags of a Debian package build, hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr -DSENTINEX_BUILD_TESTS=OFF -DSENTINEX_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/sentinex_*.deb
(cd "$build" && cpack -G DEB)
deb=$(echo "$build"/sentinex_*.deb)
echo "Checking $deb with lintian"
lintian --info --display-info "$deb"
echo "Built $deb"
