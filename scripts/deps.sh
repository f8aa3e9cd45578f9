# Installs what the build, the tests and the demo need on Debian 12, once; quick when all is there.
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libglm-dev
                g++-mingw-w64-x86-64-posix directx-headers-dev)
RUN_PACKAGES=(wine wine64 mesa-vulkan-drivers xvfb xdotool imagemagick x11-utils openbox wmctrl python3)
# The MSVC-mode compile check parses the Windows build with clang.
TEST_PACKAGES=(clang python3-yaml)

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        >/dev/null
}

build_engine_exe() {
    cmake --preset mingw >/dev/null
    cmake --build --preset mingw
}
