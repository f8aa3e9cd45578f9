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

# Dear ImGui 1.86, built into the Windows engine. Debian's binary package has no core sources, so
# the whole library comes from Debian's source package `imgui`, fetched once into build/deps with
# a private apt configuration (its own deb-src list, state and cache): the machine's /etc/apt is
# only read. ensure_imgui_sources prints where the sources are.
IMGUI_VERSION=1.86

ensure_imgui_sources() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/deps"
    local dest="$root/imgui-$IMGUI_VERSION"
    if [ -f "$dest/.fetched" ]; then
        echo "$dest"
        return 0
    fi
    local apt="$root/apt"
    local log="$root/imgui-fetch.log"
    rm -rf "$apt" "$dest" "$root/imgui-src"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$root/imgui-src"

    # deb-src lines for the machine's own Debian archive and release (main only: imgui is there).
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    local signed=""
    [ -f "$keyring" ] && signed="[signed-by=$keyring] "
    debian_sources() {
        apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' 'Identifier: Packages' \
            | awk -v suite="$codename" -v signed="$signed" \
                  '$2 == suite && $3 == "main" && ($4 == "" || $4 == "Debian") { print "deb-src " signed $1 " " $2 " main" }' \
            | sort -u
    }
    debian_sources >"$apt/sources.list"
    if [ ! -s "$apt/sources.list" ]; then
        # apt names only the archives whose package lists it has: images often ship without them.
        local sudo=()
        [ "$(id -u)" -ne 0 ] && sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null >/dev/null 2>&1 || true
        debian_sources >"$apt/sources.list"
    fi
    if [ ! -s "$apt/sources.list" ]; then
        echo "error: no Debian '$codename' archive configured in /etc/apt to fetch Dear ImGui's sources from" >&2
        return 1
    fi

    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                   -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=/var/lib/dpkg/status"
                   -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1" -q)
    # Root's downloads would otherwise go through the _apt user, who cannot write under build/.
    [ "$(id -u)" -eq 0 ] && options+=(-o "APT::Sandbox::User=root")
    echo "Fetching Dear ImGui $IMGUI_VERSION sources (Debian source package imgui) into $dest" >&2
    if ! { apt-get "${options[@]}" update && (cd "$root/imgui-src" && apt-get "${options[@]}" source imgui); } \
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
    rm -rf "$root/imgui-src" "$apt/cache"
    touch "$dest/.fetched"
    echo "$dest"
}
