# What a release of the program is, for make-release, which builds it; the
# release checks (tests/release-checks.sh) source this file (bash) for the
# version only, and write out the files a release holds on their own, as
# README.md gives them, so that a platform dropped here is missed there.
#
# The presets that build a release's programs, each with the platform its
# artifact is named after.
release_linux=("release x86_64" "linux-i686 i686" "linux-aarch64 aarch64"
  "linux-armhf armhf")
release_windows=("windows win64" "windows-x86 win32")
release_web_preset=wasm
# The Debian packages' architectures.
release_debian=(amd64 arm64)

# The version of the source tree TREE and its Debian revision, into version,
# revision and name (valthorniquemar-VERSION); fails, saying why, unless
# debian/changelog is at the program's version.
#   release_version TREE
release_version() {
  version=$(sed -n 's/^ *VERSION \([0-9][0-9.]*\)$/\1/p' "$1/CMakeLists.txt" | head -n 1)
  [[ -n $version ]] || { echo "no VERSION in $1/CMakeLists.txt" >&2; return 1; }
  revision=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Version)
  [[ $revision == "$version"-* ]] || {
    echo "debian/changelog is at $revision, the program at $version" >&2
    return 1
  }
  name=valthorniquemar-$version
}
