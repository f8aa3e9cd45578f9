# Installs what the build, the tests and the demo need on Debian 12, once; quick when all is there.
# dpkg-dev unpacks Dear ImGui's source package (ensure_imgui_sources). tinygltf, nlohmann-json and
# stb load the engine's assets (Assets/); stb_vorbis (in libstb-dev) its sounds (Audio/).
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libglm-dev
                g++-mingw-w64-x86-64-posix directx-headers-dev dpkg-dev
                libtinygltf-dev nlohmann-json3-dev libstb-dev)
RUN_PACKAGES=(wine wine64 mesa-vulkan-drivers xvfb xdotool imagemagick x11-utils openbox wmctrl python3)
# The MSVC-mode compile check parses the Windows build with clang; test_audio captures what Wine
# plays with ALSA's file plugin (part of libasound2, which Wine already brings).
TEST_PACKAGES=(clang python3-yaml libasound2)
# The fuzz programs of the file readers: Debian 12's clang is clang 14, whose libFuzzer and
# sanitizer runtimes are only recommended by it (apt-get here installs no recommends).
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev libglm-dev libtinygltf-dev nlohmann-json3-dev
               libstb-dev)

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
    ensure_imgui_sources >/dev/null
    cmake --preset mingw >/dev/null
    cmake --build --preset mingw
}

DEPS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/deps"
DEBIAN_KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg

# The URIs of the Debian archive the machine's apt already uses for its own release (main), from
# apt's index targets: no host name is written into the project.
debian_archive_uris() {
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    local uris
    _debian_uris() {
        apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' 'Identifier: Packages' \
            | awk -v suite="$codename" '$2 == suite && $3 == "main" && ($4 == "" || $4 == "Debian") { print $1 }' \
            | sort -u
    }
    uris="$(_debian_uris)"
    if [ -z "$uris" ]; then
        # apt names only the archives whose package lists it has: images often ship without them.
        local sudo=()
        [ "$(id -u)" -ne 0 ] && sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null >/dev/null 2>&1 || true
        uris="$(_debian_uris)"
    fi
    if [ -z "$uris" ]; then
        echo "error: no Debian '$codename' archive configured in /etc/apt" >&2
        return 1
    fi
    echo "$uris"
}

# private_apt DIR LINE...: an apt configuration of its own in DIR (these source lines, its own
# state and cache; the machine's /etc/apt is only read, the system's packages are left alone).
# Sets PRIVATE_APT to the options that select it; `apt-get "${PRIVATE_APT[@]}" update` then works.
private_apt() {
    local dir="$1"
    shift
    rm -rf "$dir"
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d"
    printf '%s\n' "$@" >"$dir/sources.list"
    PRIVATE_APT=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/sources.list.d"
                 -o "Dir::State=$dir" -o "Dir::State::Lists=$dir/lists" -o "Dir::State::status=/var/lib/dpkg/status"
                 -o "Dir::Cache=$dir/cache" -o "Debug::NoLocking=1" -q)
    # Root's downloads would otherwise go through the _apt user, who cannot write under build/.
    [ "$(id -u)" -eq 0 ] && PRIVATE_APT+=(-o "APT::Sandbox::User=root")
    return 0
}

# "[signed-by=...] " when Debian's keyring is where Debian puts it.
debian_signed_by() {
    [ -f "$DEBIAN_KEYRING" ] && echo "[signed-by=$DEBIAN_KEYRING] "
    return 0
}

# Dear ImGui 1.86, built into the Windows engine. Debian's binary package has no core sources, so
# the whole library comes from Debian's source package `imgui`, fetched once into build/deps with
# a private apt configuration (deb-src lines for the machine's own archive and release).
# ensure_imgui_sources prints where the sources are.
IMGUI_VERSION=1.86

ensure_imgui_sources() {
    local root="$DEPS_DIR"
    local dest="$root/imgui-$IMGUI_VERSION"
    if [ -f "$dest/.fetched" ]; then
        echo "$dest"
        return 0
    fi
    local log="$root/imgui-fetch.log"
    rm -rf "$dest" "$root/imgui-src"
    mkdir -p "$root/imgui-src"
    local uris codename signed uri lines=()
    uris="$(debian_archive_uris)" || return 1
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    signed="$(debian_signed_by)"
    for uri in $uris; do
        lines+=("deb-src $signed$uri $codename main")
    done
    private_apt "$root/apt" "${lines[@]}"
    echo "Fetching Dear ImGui $IMGUI_VERSION sources (Debian source package imgui) into $dest" >&2
    if ! { apt-get "${PRIVATE_APT[@]}" update && (cd "$root/imgui-src" && apt-get "${PRIVATE_APT[@]}" source imgui); } \
            </dev/null >"$log" 2>&1; then
        echo "error: fetching Debian's imgui source package failed; see $log" >&2
        return 1
    fi
    local unpacked
    unpacked="$(find "$root/imgui-src" -mindepth 1 -maxdepth 1 -type d -name 'imgui-*' | head -n 1)"
    if [ -z "$unpacked" ] || ! grep -q "#define IMGUI_VERSION \+\"$IMGUI_VERSION\"" "$unpacked/imgui.h" 2>/dev/null; then
        echo "error: Debian's imgui source package is not Dear ImGui $IMGUI_VERSION; see $log" >&2
        return 1
    fi
    mv "$unpacked" "$dest"
    rm -rf "$root/imgui-src" "$root/apt/cache"
    touch "$dest/.fetched"
    echo "$dest"
}

# The texture driver: Debian 12's lavapipe (Mesa 22.3) lacks VK_EXT_descriptor_indexing, so Wine's
# Direct3D 12 drops every descriptor table and nothing textured draws. bookworm-backports' lavapipe
# has it; it needs that suite's libdrm too. The packages are downloaded and unpacked with dpkg -x
# into build/deps, never installed: a process uses them through the environment that
# ensure_texture_driver prints (also written to texture-driver/env for the test harness).
# VKD3D_CONFIG=virtual_heaps keeps vkd3d from backing each shader-visible heap with descriptor
# sets sized to lavapipe's limits (about 1.6 GB per process without it, 140 MB with it).
TEXTURE_DRIVER_PACKAGES=(mesa-vulkan-drivers=25.0.7-2~bpo12+1 libdrm2=2.4.123-1~bpo12+1
                         libdrm-amdgpu1=2.4.123-1~bpo12+1)
TEXTURE_DRIVER_DIR="$DEPS_DIR/texture-driver"

ensure_texture_driver() {
    local dest="$TEXTURE_DRIVER_DIR"
    local stamp="${TEXTURE_DRIVER_PACKAGES[*]}"
    if [ -f "$dest/env" ] && [ "$(cat "$dest/.fetched" 2>/dev/null)" = "$stamp" ]; then
        cat "$dest/env"
        return 0
    fi
    local log="$DEPS_DIR/texture-driver-fetch.log"
    rm -rf "$dest"
    mkdir -p "$dest/debs"
    local uris codename signed uri lines=()
    uris="$(debian_archive_uris)" || return 1
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    signed="$(debian_signed_by)"
    for uri in $uris; do
        lines+=("deb $signed$uri $codename-backports main")
    done
    private_apt "$DEPS_DIR/apt-backports" "${lines[@]}"
    echo "Fetching the texture driver (${TEXTURE_DRIVER_PACKAGES[*]}) into $dest" >&2
    if ! apt-get "${PRIVATE_APT[@]}" update </dev/null >"$log" 2>&1 || grep -q '^\(Err\|W\|E\):' "$log"; then
        echo "error: the Debian archive's $codename-backports suite cannot be reached ($(echo $uris)); see $log" >&2
        return 1
    fi
    if ! (cd "$dest/debs" && apt-get "${PRIVATE_APT[@]}" download "${TEXTURE_DRIVER_PACKAGES[@]}") \
            </dev/null >>"$log" 2>&1; then
        echo "error: $codename-backports does not offer ${TEXTURE_DRIVER_PACKAGES[*]} (now:" \
             "$(apt-cache "${PRIVATE_APT[@]}" policy mesa-vulkan-drivers 2>/dev/null | awk '/Candidate/ { print $2 }'));" \
             "see $log" >&2
        return 1
    fi
    local deb
    for deb in "$dest"/debs/*.deb; do
        dpkg -x "$deb" "$dest/root" || { echo "error: cannot unpack $deb" >&2; return 1; }
    done
    local libdir="$dest/root/usr/lib/x86_64-linux-gnu"
    # lvp_icd.json in Mesa 25 (lvp_icd.x86_64.json in older packages).
    local icd
    icd="$(find "$dest/root/usr/share/vulkan/icd.d" -name 'lvp_icd*.json' 2>/dev/null | head -n 1)"
    if [ ! -f "$libdir/libvulkan_lvp.so" ] || [ -z "$icd" ]; then
        echo "error: the texture driver's packages hold no lavapipe (libvulkan_lvp.so, lvp_icd*.json)" >&2
        return 1
    fi
    sed -E "s|\"library_path\": *\"[^\"]*\"|\"library_path\": \"$libdir/libvulkan_lvp.so\"|" "$icd" >"$dest/lvp_icd.json"
    {
        echo "VK_ICD_FILENAMES=$dest/lvp_icd.json"
        echo "LD_LIBRARY_PATH=$libdir"
        echo "NODEVICE_SELECT=1"
        echo "VKD3D_CONFIG=virtual_heaps"
    } >"$dest/env"
    rm -rf "$dest/debs" "$DEPS_DIR/apt-backports/cache"
    echo "$stamp" >"$dest/.fetched"
    cat "$dest/env"
}
