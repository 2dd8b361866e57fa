#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only what is
# missing), then configures and builds into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite
          libqt6sql6-odbc libsqlite3-dev libfprint-2-dev libglib2.0-dev unixodbc-dev
          qt6-image-formats-plugins iputils-ping python3 clang-format odbcinst tdsodbc
          qt6-charts-dev libqt6opengl6-dev poppler-utils postgresql odbc-postgresql
          dpkg-dev fakeroot file lintian desktop-file-utils appstream)
# qt6-charts-dev's CMake files need libqt6opengl6-dev, which it does not pull
# in; poppler-utils (pdftotext) lets the tests read back the PDFs they write.
# dpkg-dev (dpkg-shlibdeps), fakeroot and file make the package; lintian,
# desktop-file-utils and appstream check it (scripts/package.sh).
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# FreeTDS registers itself as an ODBC driver on install; where the driver
# list lacks it, register it by hand (the connection tests look for it).
if ! odbcinst -q -d 2>/dev/null | grep -qx '\[FreeTDS\]'; then
    lib="$(dpkg -L tdsodbc | grep '/libtdsodbc\.so$' | head -n 1)"
    ini="$(mktemp)"
    printf '[FreeTDS]\nDescription=FreeTDS ODBC driver\nDriver=%s\n' "$lib" >"$ini"
    $sudo odbcinst -i -d -f "$ini"
    rm -f "$ini"
fi
odbcinst -q -d | grep -qx '\[FreeTDS\]' || { echo "FreeTDS is not registered as an ODBC driver" >&2; exit 1; }

# Warnings are errors in CI; a compiler cache speeds rebuilds where there is one.
werror=OFF
[ -n "${CI:-}" ] && werror=ON
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMVIRA_WERROR=$werror "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
