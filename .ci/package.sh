#!/usr/bin/env bash
# CI step: build the Debian package, check what it holds and that lintian
# finds no error or warning in it, unpack it into a scratch root and run the
# unpacked vork once on the sample listing; check that the manual page renders
# without a warning.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEBIAN_FRONTEND=noninteractive
need=()
for tool in cmake:cmake ninja:ninja-build g++:g++ dpkg-deb:dpkg groff:groff-base gzip:gzip lintian:lintian; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing: ${need[*]}"
  apt-get install -y -qq "${need[@]}" || { apt-get update -qq && apt-get install -y -qq "${need[@]}"; }
fi

build=build-package
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "package check failed: $*" >&2; exit 1; }

echo "-- building the package in $build"
rm -f "$build"/vork_*.deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORK_BUILD_TESTS=OFF -DVORK_WERROR=ON >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB)
debs=("$build"/vork_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one vork_*.deb in $build, found: ${debs[*]}"
deb=${debs[0]}
echo "-- $deb"

echo "-- contents (dpkg-deb -c)"
dpkg-deb -c "$deb" | tee "$scratch/contents"
for path in ./usr/bin/vork ./usr/share/man/man1/vork.1.gz ./usr/share/bash-completion/completions/vork \
  ./usr/share/doc/vork/copyright ./usr/share/doc/vork/changelog.gz; do
  awk '{print $6}' "$scratch/contents" | grep -qxF "$path" || fail "$path is not in the package"
done
awk '$6 == "./usr/bin/vork" {print $1}' "$scratch/contents" | grep -q '^-rwx' || fail "usr/bin/vork is not executable"

echo "-- control fields"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Section Depends Description | tee "$scratch/control"
[ "$(dpkg-deb -f "$deb" Package)" = vork ] || fail "Package is not vork"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "The VORK developers <developers@vork.invalid>" ] || fail "wrong Maintainer"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "Section is not utils"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "Depends does not name libc6"
dpkg-deb -f "$deb" Description | grep -q . || fail "no Description"

echo "-- lintian (errors and warnings fail the check; the notes are shown)"
# Run as root, lintian says that it should not be; that line is no finding.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings"

echo "-- unpacking into a scratch root and running the unpacked binary"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
set +e
"$root/usr/bin/vork" examples/sample.lst "$scratch/sample.out" -p -c -i -a -s -n -z -3 examples/stripdiz.txt \
  > "$scratch/console"
status=$?
set -e
cat "$scratch/console"
[ "$status" -eq 0 ] || fail "the unpacked vork ended with status $status"
cmp "$scratch/sample.out" examples/sample.diz.lst || fail "the unpacked vork's output differs from examples/sample.diz.lst"

echo "-- the copyright file is the licence"
cmp "$root/usr/share/doc/vork/copyright" LICENSE || fail "usr/share/doc/vork/copyright is not LICENSE"
grep -qx 'MIT License' "$root/usr/share/doc/vork/copyright" || fail "usr/share/doc/vork/copyright is not the MIT licence"

echo "-- the manual page and the changelog are the sources, compressed"
page="$scratch/vork.1"
gzip -dc "$root/usr/share/man/man1/vork.1.gz" > "$page"
cmp "$page" docs/vork.1 || fail "usr/share/man/man1/vork.1.gz is not docs/vork.1"
gzip -dc "$root/usr/share/doc/vork/changelog.gz" | cmp - contrib/debian/changelog ||
  fail "usr/share/doc/vork/changelog.gz is not contrib/debian/changelog"

echo "-- the manual page renders without warnings"
groff -man -ww -z "$page" 2> "$scratch/groff.err" || fail "groff failed"
if [ -s "$scratch/groff.err" ]; then cat "$scratch/groff.err" >&2; fail "groff warnings in vork.1"; fi
if command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -W warning "$page" || fail "mandoc -Tlint found problems in vork.1"
fi
MANWIDTH=80 man -l "$root/usr/share/man/man1/vork.1.gz" 2>/dev/null | grep -q 'SEE ALSO' ||
  fail "man -l does not show the page to its end"

echo "-- the bash completion parses and completes the switches"
bash -c 'source "$1"; COMP_WORDS=(vork in.lst out.lst -); COMP_CWORD=3; _vork; printf "%s\n" "${COMPREPLY[@]}"' \
  sh "$root/usr/share/bash-completion/completions/vork" > "$scratch/completion"
grep -qx -- -w "$scratch/completion" || fail "the completion does not offer -w"
# A switch given in upper case or at length counts as given.
bash -c 'source "$1"; COMP_WORDS=(vork in.lst out.lst -P -Wrap -); COMP_CWORD=5; _vork; printf "%s\n" "${COMPREPLY[@]}"' \
  sh "$root/usr/share/bash-completion/completions/vork" > "$scratch/completion"
grep -qx -- -c "$scratch/completion" || fail "the completion does not offer -c after -P"
if grep -qx -- '-p\|-w' "$scratch/completion"; then fail "the completion offers -p after -P or -w after -Wrap"; fi

echo "-- package checks passed"
