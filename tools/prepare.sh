# Shared by ./play and ./test: installs the Debian packages the build needs and builds the game.
# Sourced, not run.

playPackages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libsdl2-mixer-dev libgif-dev xdg-utils fonts-noto-cjk)
testPackages=(libgtest-dev libbenchmark-dev xvfb openbox libx11-dev libxtst-dev libxfixes-dev libxres-dev x11-utils
    appstream dpkg-dev file)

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

# Configures (once) and builds the tree in the given folder with the given CMake options; with
# BUILD_TARGET set, only that target.
buildTree() {
    local folder=$1
    shift
    if [ ! -f "$folder/CMakeCache.txt" ]; then
        cmake -S . -B "$folder" "$@" >/dev/null
    fi
    local target=()
    [ -n "${BUILD_TARGET:-}" ] && target=(--target "$BUILD_TARGET")
    cmake --build "$folder" "${target[@]}" --parallel "$(nproc)" -- --no-print-directory | grep -v '^\[' || true
    test "${PIPESTATUS[0]}" -eq 0
}
