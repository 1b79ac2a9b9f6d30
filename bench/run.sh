#!/usr/bin/env bash
# Benchmark of VORK against the I/O limit and the tools a sysop would otherwise
# script together. Builds the Release binary and the listing generator in a
# scratch folder, generates the inputs there, measures with hyperfine and
# prints one line per ratio with its target. The scratch folder is removed at
# the end.
#
#   bench/run.sh
#
# Environment:
#   BENCH_ROUNDS   rounds of measurement (default 5). Each round runs every
#                  command once to warm up and once measured, one command after
#                  the other, so the commands are interleaved; the figures are
#                  medians over the rounds.
#   BENCH_MB       size of the large listing in MB (default 200).
#   BENCH_KEEP=1   keep the scratch folder and print its name.
#   CXX            compiler for the generator (default g++).
#   VORK_WERROR=ON compiler warnings are errors, as in CI (default: shown only).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${BENCH_ROUNDS:-5}
big_mb=${BENCH_MB:-200}
seed=1994

# The peers run in the C locale, where sed, grep and fmt are at their fastest.
export LC_ALL=C

if ! command -v hyperfine >/dev/null; then
  echo "hyperfine not found; installing it (Debian package)" >&2
  apt-get install -y hyperfine >/dev/null
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "GNU time not found; installing it (Debian package)" >&2
  apt-get install -y time >/dev/null
fi

scratch=$(mktemp -d)
cleanup() {
  if [[ ${BENCH_KEEP:-0} == 1 ]]; then
    echo "scratch folder kept: $scratch"
  else
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT

echo "== building (Release) in $scratch/build"
werror=${VORK_WERROR:-OFF}
cmake -S "$repo" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORK_BUILD_TESTS=OFF -DVORK_WERROR="$werror" \
  >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; exit 1; }
ninja -C "$scratch/build" vork >"$scratch/ninja.log" 2>&1 || { cat "$scratch/ninja.log"; exit 1; }
gen_flags=(-std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
[[ $werror == ON ]] && gen_flags+=(-Werror)
"${CXX:-g++}" "${gen_flags[@]}" "$repo/bench/gen_listing.cc" -o "$scratch/gen_listing"

# Everything below runs in the scratch folder with short relative names: a
# STRIPDIZ name whose second character is a digit would also set the ratio.
cd "$scratch"
vork=$scratch/build/vork
gen=$scratch/gen_listing

echo "== generating inputs (seed $seed)"
"$gen" listing $((big_mb * 1000000)) $seed big.lst
"$gen" listing 20000000 $seed mid.lst
"$gen" listing 3000 $seed tiny.lst
"$gen" stripdiz 10000 $seed list10k.txt
"$gen" stripdiz 100000 $seed list100k.txt
"$gen" stripdiz 1000000 $seed list1m.txt
ls -l big.lst mid.lst tiny.lst list10k.txt list100k.txt list1m.txt | awk '{printf "   %-13s %11d bytes\n", $9, $5}'

switches="-p -c -i -a -s -g -n -z -q"
sed_peer='sed -E '\''s/\x1b\[[^mDJhHsKuBCA]*[mDJhHsKuBCA]//g; s/\|[0-9A-F]{2}//g; s/@[0-9A-F]{2}@//g; s/@X[0-9A-F]{2}//g'\'

# Pairs of name and command, measured together in every round.
big_cmds=(
  cat       "cat big.lst > out_cat.lst"
  vork      "$vork big.lst out_vork.lst $switches"
  sed       "$sed_peer big.lst > out_sed.lst"
  vork_list "$vork big.lst out_list.lst $switches -5 list10k.txt"
  grep      "grep -F -i -v -f list10k.txt big.lst > out_grep.lst"
  vork_w    "$vork big.lst out_w.lst $switches -w"
  fmt       "fmt -w 45 big.lst > out_fmt.lst"
)
tiny_cmds=(
  tiny      "$vork tiny.lst out_tiny.lst $switches"
  tiny_list "$vork tiny.lst out_tiny_list.lst $switches -5 list100k.txt"
)

# Runs the commands of the named array once per round under hyperfine and
# appends "name seconds" lines to times.txt.
measure() {
  local -n cmds=$1
  local args=() i round
  for ((i = 0; i < ${#cmds[@]}; i += 2)); do
    args+=(-n "${cmds[i]}" "${cmds[i + 1]}")
  done
  for ((round = 1; round <= rounds; round++)); do
    # sync before every run, so no command pays for writing back the output
    # the one before it left in the page cache.
    hyperfine --style none --warmup 1 --runs 1 --prepare sync --export-csv round.csv "${args[@]}" >>hyperfine.log 2>&1 \
      || { cat hyperfine.log; exit 1; }
    tail -n +2 round.csv | awk -F, '{print $1, $4}' >>times.txt
  done
}

# The median of the measured seconds of one command.
median() {
  awk -v name="$1" '$1 == name {print $2}' times.txt | sort -g |
    awk '{t[NR] = $1} END {if (NR % 2) print t[(NR + 1) / 2]; else print (t[NR / 2] + t[NR / 2 + 1]) / 2}'
}

# Peak resident memory of one run, in KiB; the run must succeed.
peak_kib() {
  /usr/bin/time -f %M -o rss.txt "$@" >/dev/null
  cat rss.txt
}

echo "== timing: $rounds rounds, each a warm-up and a measured run of every command, interleaved"
: >times.txt
measure big_cmds
measure tiny_cmds

for name in cat vork sed vork_list grep vork_w fmt tiny tiny_list; do
  printf -v "t_$name" %s "$(median $name)"
done

echo "== peak resident memory"
rss_plain_mid=$(peak_kib "$vork" mid.lst out_m.lst $switches)
rss_plain_big=$(peak_kib "$vork" big.lst out_m.lst $switches)
rss_w_mid=$(peak_kib "$vork" mid.lst out_m.lst $switches -w)
rss_w_big=$(peak_kib "$vork" big.lst out_m.lst $switches -w)
rss_tiny=$(peak_kib "$vork" tiny.lst out_m.lst $switches)
rss_tiny_list=$(peak_kib "$vork" tiny.lst out_m.lst $switches -5 list100k.txt)
/usr/bin/time -f "%e %M" -o million.txt "$vork" tiny.lst out_m.lst $switches -5 list1m.txt >million.log \
  && million_status=0 || million_status=$?
read -r million_s million_kib < <(tail -n 1 million.txt) || true

echo "== medians (seconds)"
for name in cat vork sed vork_list grep vork_w fmt tiny tiny_list; do
  var="t_$name"
  printf "   %-10s %8.3f\n" $name "${!var}"
done
echo "== checks"
printf "   output lines: vork %d, vork with list10k %d, vork -w %d\n" \
  "$(wc -l <out_vork.lst)" "$(wc -l <out_list.lst)" "$(wc -l <out_w.lst)"

echo
echo "== ratios ($(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), commit $(git -C "$repo" describe --always --dirty))"
awk -v cat="$t_cat" -v vork="$t_vork" -v sed="$t_sed" -v vl="$t_vork_list" -v grep="$t_grep" \
  -v vw="$t_vork_w" -v fmt="$t_fmt" -v tiny="$t_tiny" -v tl="$t_tiny_list" \
  -v pm="$rss_plain_mid" -v pb="$rss_plain_big" -v wm="$rss_w_mid" -v wb="$rss_w_big" \
  -v rt="$rss_tiny" -v rl="$rss_tiny_list" -v ms="$million_s" -v mk="$million_kib" \
  -v mstat="$million_status" -v mb="$big_mb" '
  function verdict(ok) { return ok ? "met" : "NOT MET" }
  function mib(k) { return k / 1024 }
  function absd(x) { return x < 0 ? -x : x }
  BEGIN {
    r = vork / cat
    printf "1. vork %d MB all switches vs cat: %.3f s / %.3f s = %.2fx (target <= 3, aim 2): %s\n",
      mb, vork, cat, r, verdict(r <= 3)
    r = sed / vork
    printf "2. sed -E peer vs vork all switches: %.3f s / %.3f s = %.2fx (target >= 3): %s\n",
      sed, vork, r, verdict(r >= 3)
    slower = vl / vork; peer = grep / vl
    printf "3. -5 list10k vs no list: %.3f s / %.3f s = %.2fx (target <= 1.3); grep -F -i -v -f vs vork with list: %.3f s / %.3f s = %.2fx (target >= 3): %s\n",
      vl, vork, slower, grep, vl, peer, verdict(slower <= 1.3 && peer >= 3)
    slower = vw / vork; peer = fmt / vw
    printf "4. -w vs plain: %.3f s / %.3f s = %.2fx (target <= 1.3); fmt -w 45 vs vork -w: %.3f s / %.3f s = %.2fx (target >= 3): %s\n",
      vw, vork, slower, fmt, vw, peer, verdict(slower <= 1.3 && peer >= 3)
    ok = pm <= 8192 && pb <= 8192 && wm <= 8192 && wb <= 8192 && absd(pb - pm) <= 1024 && absd(wb - wm) <= 1024
    printf "5. peak RSS plain: 20 MB %.2f MiB, %d MB %.2f MiB; -w: 20 MB %.2f MiB, %d MB %.2f MiB (target <= 8 MiB, within 1 MiB): %s\n",
      mib(pm), mb, mib(pb), mib(wm), mb, mib(wb), verdict(ok)
    load = tl - tiny; extra = mib(rl - rt)
    ok = load <= 0.3 && extra <= 100 && mstat == 0
    printf "6. 100,000-entry list: load %.3f s (%.3f s with, %.3f s without), extra RSS %.1f MiB (target <= 0.3 s, <= 100 MiB); 1,000,000-entry list: exit %d, %.2f s, %.1f MiB: %s\n",
      load, tl, tiny, extra, mstat, ms, mib(mk), verdict(ok)
  }'
