#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from debian/ (script/package, dpkg-buildpackage in
# a scratch copy of the tree) and checks it: version, file list, computed
# dependencies, desktop and AppStream metadata, lintian, and the renderer run
# from a copy unpacked into a scratch root.
# Usage: package_contents.sh <source-dir> <version>
set -euo pipefail
source=$1
version=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package_contents: $*" >&2
  exit 1
}

mkdir "$scratch/out"
"$source/script/package" --output "$scratch/out" >"$scratch/package.log" 2>&1 ||
  { cat "$scratch/package.log" >&2; fail "script/package failed"; }
# The Debian changelog and the build agree on the version.
deb="$scratch/out/chaosplane_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || fail "no $(basename "$deb"); script/package made: $(ls "$scratch/out")"

# Exactly these files, nothing missing and nothing stray.
expected="./usr/bin/chaosplane
./usr/bin/chaosplane-render
./usr/share/applications/chaosplane.desktop
./usr/share/doc/chaosplane/changelog.gz
./usr/share/doc/chaosplane/copyright
./usr/share/icons/hicolor/256x256/apps/chaosplane.png
./usr/share/icons/hicolor/scalable/apps/chaosplane.svg
./usr/share/man/man1/chaosplane-render.1.gz
./usr/share/man/man1/chaosplane.1.gz
./usr/share/metainfo/io.github.chaosplane.metainfo.xml"
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[[ $actual == "$expected" ]] ||
  fail "unexpected file list:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

# The dependencies come from the binaries' shared libraries.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16 libqt6widgets6 libpulse0; do
  [[ $depends =~ (^|, )"$library"( |,|$) ]] || fail "Depends lacks $library: $depends"
done
# Videos need ffmpeg, which the renderer runs as a separate program.
[[ $(dpkg-deb --field "$deb" Recommends) == ffmpeg ]] || fail "the package does not recommend ffmpeg"
maintainer=$(dpkg-deb --field "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ && $maintainer != *.example\> ]] ||
  fail "not a real maintainer field: $maintainer"

root="$scratch/root"
dpkg -x "$deb" "$root"
[[ $("$root/usr/bin/chaosplane-render" --version) == "chaosplane-render $version" ]] ||
  fail "the unpacked renderer does not report version $version"
(cd "$scratch" && "$root/usr/bin/chaosplane-render" --vertex 10,490 --vertex 490,490 \
  --vertex 250,10 --output unpacked.png >/dev/null) || fail "the unpacked renderer cannot render"
[[ $(file "$scratch/unpacked.png") == *"PNG image data, 500 x 500"* ]] ||
  fail "the unpacked renderer wrote no 500 x 500 PNG"
if ldd "$root/usr/bin/chaosplane" | grep "not found"; then
  fail "the window program misses shared libraries"
fi
[[ $(file "$root/usr/share/icons/hicolor/256x256/apps/chaosplane.png") == *"PNG image data, 256 x 256"* ]] ||
  fail "the PNG icon is not 256 x 256"

# A file manager may hand the window a picture or recipe to open.
grep -qx 'Exec=chaosplane %f' "$root/usr/share/applications/chaosplane.desktop" ||
  fail "the desktop entry does not pass a file to chaosplane"
# The renderer's manual page tells every exit status, and no fixed picture size.
renderer_page=$(zcat "$root/usr/share/man/man1/chaosplane-render.1.gz")
for phrase in "ffmpeg is missing" "memory for the grid" "Ended by signal"; do
  [[ $renderer_page == *"$phrase"* ]] || fail "chaosplane-render.1 lacks \"$phrase\""
done
[[ $renderer_page != *"picture is 500"* ]] || fail "chaosplane-render.1 says the picture is 500 x 500"
desktop-file-validate "$root/usr/share/applications/chaosplane.desktop" ||
  fail "desktop-file-validate refused chaosplane.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.chaosplane.metainfo.xml" ||
  fail "appstreamcli refused the metainfo file"
# The metadata and the desktop file together: launchable, icon, binaries.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli refused the installed tree"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done

# lintian's errors and warnings all fail the test.
if command -v lintian >/dev/null; then
  report=$(lintian --display-info --tag-display-limit 0 "$deb" 2>/dev/null || true)
  echo "$report"
  if grep -E '^[EW]: ' <<<"$report"; then
    fail "lintian reports errors or warnings"
  fi
  # Also at the informational level: the programs are built hardened like the
  # archive's, and the menu entry has search keywords.
  if grep -E '^I: chaosplane[^:]*: (hardening-|desktop-entry-lacks-keywords)' <<<"$report"; then
    fail "lintian: hardening or desktop keywords missing"
  fi
else
  echo "package_contents: lintian is not installed; its checks are skipped"
fi
echo "package_contents: $(basename "$deb") is complete"
