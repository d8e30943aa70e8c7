# Shared by ./play and ./test: installs the Debian packages the build needs and builds the game.
# Sourced, not run.

playPackages=(cmake make g++ pkg-config qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev libwayland-dev libxkbcommon-dev libsdl2-mixer-dev libstb-dev xdg-utils fonts-noto-cjk)
testPackages=(libgtest-dev libbenchmark-dev xvfb openbox libx11-dev libxtst-dev libxfixes-dev libxres-dev x11-utils
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils appstream dpkg-dev file lintian man-db
    pipewire wireplumber pipewire-pulse pulseaudio-utils dbus-daemon sway wtype grim qt6-wayland locales
    g++-mingw-w64-x86-64-posix googletest wine wine64 nsis xdotool)

# Installs whichever of the named packages are missing, without asking anything.
ensurePackages() {
    local -A installed=()
    local package status missing=()
    while read -r package status; do
        [ "$status" = "installed" ] && installed[$package]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null)
    for package in "$@"; do
        [ -n "${installed[$package]:-}" ] || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing packages: ${missing[*]}" >&2
    local asRoot=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            asRoot=(sudo -n)
        elif command -v sudo >/dev/null && [ -t 0 ]; then
            asRoot=(sudo)
        else
            echo "Cannot install packages: this needs root, and sudo is not available without a password." >&2
            echo "Install them yourself, then run this again:" >&2
            echo "    sudo apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    if ! command -v apt-get >/dev/null; then
        echo "Cannot install packages: apt-get is missing (a Debian or Ubuntu system is needed)." >&2
        echo "Install the equivalents of: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${asRoot[@]}" apt-get update -qq </dev/null >&2
    "${asRoot[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >&2
}

# Configures the tree in the given folder with the given CMake options, then builds it; with
# BUILD_TARGET set, only that target. Configuring again is cheap and picks up options that another
# command left out. A cache whose configuring did not finish is not trusted: it may hold what that
# run could not find, so the folder is configured afresh.
buildTree() {
    local folder=$1
    shift
    local stamp=$folder/.configured
    if [ -f "$folder/CMakeCache.txt" ] &&
        { [ ! -f "$stamp" ] || ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$folder/CMakeCache.txt"; }; then
        rm -f "$folder/CMakeCache.txt"
    fi
    rm -f "$stamp"
    if ! cmake -S . -B "$folder" "$@" >/dev/null; then
        echo "Configuring $folder failed (see the messages above)." >&2
        return 1
    fi
    touch "$stamp"
    local target=()
    [ -n "${BUILD_TARGET:-}" ] && target=(--target "$BUILD_TARGET")
    # Progress lines are left out. The pipeline fails when grep finds nothing else to print, too, so
    # the build's own status is read from it.
    local statuses=(0)
    cmake --build "$folder" "${target[@]}" --parallel "$(nproc)" -- --no-print-directory | grep -v '^\[' ||
        statuses=("${PIPESTATUS[@]}")
    if [ "${statuses[0]}" -ne 0 ]; then
        echo "Building $folder failed (see the messages above)." >&2
        return 1
    fi
}
