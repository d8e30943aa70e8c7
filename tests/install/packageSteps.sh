# The steps that the package tests share, sourced by each.

fail() { echo "FAIL: $*" >&2; exit 1; }

# The time of the checkout's last commit, or nothing where git is missing or will not read the
# checkout (one that another user owns): the packages then take the time from elsewhere, the same for
# both builds of a test.
lastCommitTime() {
    local source=$1
    if [ -e "$source/.git" ] && command -v git >/dev/null; then
        git -C "$source" log -1 --format=%ct 2>/dev/null || true
    fi
}

# Builds the packages again with the given workflow preset from a copy of the sources in another folder,
# and sets copy to that folder. The copy is the tree that a release tarball of these sources would hold:
# no .git and no build tree, and, from a git checkout, the commit's time that git archive writes into it.
# Its files carry the time of the copy. It is built with the README's commands, later, in a time zone
# fourteen hours ahead of UTC (written so that it needs no time zone data), and without ccache: the
# compiler itself must give the same bytes.
buildFromCopy() {
    local source=$1 scratch=$2 preset=$3 commitTime=$4
    copy=$scratch/elsewhere/zelvor-blocks-sources
    mkdir -p "$copy"
    tar -C "$source" --exclude-vcs --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$copy" --touch -xf -
    if [ -n "$commitTime" ]; then
        git -C "$source" archive HEAD packaging/commit-time | tar -C "$copy" -xf -
    fi
    local started=$SECONDS
    (
        cd "$copy"
        export TZ=UTC-14 CCACHE_DISABLE=1 CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
        unset CMAKE_CXX_COMPILER_LAUNCHER
        cmake --workflow --preset "$preset"
    ) >"$scratch/second-build.log" 2>&1 || { cat "$scratch/second-build.log"; fail "the second build"; }
    echo "   (the second build took $((SECONDS - started)) s)"
}
