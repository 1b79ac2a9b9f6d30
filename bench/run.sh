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
#   BENCH_BASE     a commit to measure against in the same rounds (say the
#                  build before a change): it is built from `git archive` in
#                  the scratch folder, its runs are interleaved with this
#                  build's, its outputs must be identical, and the ratios
#                  against it are printed last.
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
if ! command -v gnuplot >/dev/null; then
  echo "gnuplot not found; installing it (Debian package)" >&2
  apt-get install -y gnuplot-nox >/dev/null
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
base_vork=
if [[ -n ${BENCH_BASE:-} ]]; then
  echo "== building $BENCH_BASE (Release) in $scratch/base-build"
  mkdir "$scratch/base-src"
  git -C "$repo" archive "$BENCH_BASE" | tar -x -C "$scratch/base-src"
  cmake -S "$scratch/base-src" -B "$scratch/base-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORK_BUILD_TESTS=OFF \
    >"$scratch/cmake-base.log" 2>&1 || { cat "$scratch/cmake-base.log"; exit 1; }
  ninja -C "$scratch/base-build" vork >"$scratch/ninja-base.log" 2>&1 || { cat "$scratch/ninja-base.log"; exit 1; }
  base_vork=$scratch/base-build/vork
fi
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
"$gen" files-bbs $((big_mb * 1000000)) $seed big.bbs
"$gen" stripdiz 10000 $seed list10k.txt
"$gen" stripdiz 100000 $seed list100k.txt
"$gen" stripdiz 1000000 $seed list1m.txt
ls -l big.lst mid.lst tiny.lst big.bbs list10k.txt list100k.txt list1m.txt | awk '{printf "   %-13s %11d bytes\n", $9, $5}'

switches="-p -c -i -a -s -g -n -z -q"
sed_peer='sed -E '\''s/\x1b\[[^mDJhHsKuBCA]*[mDJhHsKuBCA]//g; s/\|[0-9A-F]{2}//g; s/@[0-9A-F]{2}@//g; s/@X[0-9A-F]{2}//g'\'

# Pairs of name and command, measured together in every round. vork runs
# with the threads it picks itself unless VORK_THREADS says otherwise.
one="env VORK_THREADS=1 $vork"
big_cmds=(
  cat       "cat big.lst > out_cat.lst"
  copy      "dd if=big.lst of=out_copy.tmp bs=256K status=none && mv -f out_copy.tmp out_copy.lst"
  vork      "$vork big.lst out_vork.lst $switches"
  vork_t2   "env VORK_THREADS=2 $vork big.lst out_t2.lst $switches"
  vork_t1   "$one big.lst out_t1.lst $switches"
  plain_t1  "$one big.lst out_plain_t1.lst -q"
  sed       "$sed_peer big.lst > out_sed.lst"
  vork_list "$vork big.lst out_list.lst $switches -5 list10k.txt"
  grep      "grep -F -i -v -f list10k.txt big.lst > out_grep.lst"
  vork_w    "$vork big.lst out_w.lst $switches -w"
  fmt       "fmt -w 45 big.lst > out_fmt.lst"
  jsonl     "$vork big.lst out_jsonl.jsonl $switches --format=jsonl"
  jsonl_t1  "$one big.lst out_jsonl_t1.jsonl $switches --format=jsonl"
  csv       "$vork big.lst out_csv.csv $switches --format=csv"
  bbs       "$vork big.bbs out_bbs.lst $switches"
  bbs_t1    "$one big.bbs out_bbs_t1.lst $switches"
  list_t1   "$one big.lst out_list_t1.lst $switches -5 list10k.txt"
)
# The same runs of the base build, when there is one.
base_cmds=()
if [[ -n $base_vork ]]; then
  base_one="env VORK_THREADS=1 $base_vork"
  base_cmds=(
    base      "$base_vork big.lst out_base.lst $switches"
    base_t1   "$base_one big.lst out_base_t1.lst $switches"
    base_plain_t1 "$base_one big.lst out_base_plain_t1.lst -q"
    base_list_t1  "$base_one big.lst out_base_list_t1.lst $switches -5 list10k.txt"
  )
  big_cmds+=("${base_cmds[@]}")
fi
# The lookup by list size, on one thread so that its own cost shows. The
# ratio goes before -q when no list follows: a last argument that is not one
# of the letter switches names the STRIPDIZ file.
list_cmds=(
  lookup_0    "$one big.lst out_l0.lst -0 -q"
  lookup_10k  "$one big.lst out_l1.lst -q -0 list10k.txt"
  lookup_100k "$one big.lst out_l2.lst -q -0 list100k.txt"
  lookup_1m   "$one big.lst out_l3.lst -q -0 list1m.txt"
)
tiny_cmds=(
  tiny      "$vork tiny.lst out_tiny.lst $switches"
  tiny_list "$vork tiny.lst out_tiny_list.lst $switches -5 list100k.txt"
)
names="cat copy vork vork_t2 vork_t1 plain_t1 sed vork_list grep vork_w fmt jsonl jsonl_t1 csv bbs bbs_t1 list_t1 lookup_0 lookup_10k lookup_100k lookup_1m tiny tiny_list"
[[ -n $base_vork ]] && names+=" base base_t1 base_plain_t1 base_list_t1"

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
measure list_cmds
measure tiny_cmds

for name in $names; do
  printf -v "t_$name" %s "$(median $name)"
done

echo "== peak resident memory"
rss_mid=$(peak_kib "$vork" mid.lst out_m.lst $switches)
rss_big=$(peak_kib "$vork" big.lst out_m.lst $switches)
rss_w_mid=$(peak_kib "$vork" mid.lst out_m.lst $switches -w)
rss_w_big=$(peak_kib "$vork" big.lst out_m.lst $switches -w)
rss_t1_big=$(peak_kib env VORK_THREADS=1 "$vork" big.lst out_m.lst $switches)
rss_tiny=$(peak_kib "$vork" tiny.lst out_m.lst $switches)
rss_tiny_list=$(peak_kib "$vork" tiny.lst out_m.lst $switches -5 list100k.txt)
/usr/bin/time -f "%e %M" -o million.txt "$vork" tiny.lst out_m.lst $switches -5 list1m.txt >million.log \
  && million_status=0 || million_status=$?
read -r million_s million_kib < <(tail -n 1 million.txt) || true

echo "== medians (seconds)"
for name in $names; do
  var="t_$name"
  printf "   %-10s %8.3f\n" $name "${!var}"
done
echo "== checks"
printf "   output lines: vork %d, vork with list10k %d, vork -w %d\n" \
  "$(wc -l <out_vork.lst)" "$(wc -l <out_list.lst)" "$(wc -l <out_w.lst)"
for other in out_t2.lst out_t1.lst; do
  cmp -s out_vork.lst "$other" || { echo "   $other differs from out_vork.lst: the threads changed the output" >&2; exit 1; }
done
cmp -s out_jsonl.jsonl out_jsonl_t1.jsonl || { echo "   the JSON Lines with 1 and the default threads differ" >&2; exit 1; }
cmp -s out_bbs.lst out_bbs_t1.lst || { echo "   the FILES.BBS outputs with 1 and the default threads differ" >&2; exit 1; }
echo "   the outputs with 1, 2 and the default threads are identical, and so are the JSON Lines with 1 and the default"

echo
echo "== ratios ($(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), commit $(git -C "$repo" describe --always --dirty))"
threads=$(nproc)
awk -v cat="$t_cat" -v vork="$t_vork" -v t2="$t_vork_t2" -v t1="$t_vork_t1" -v sed="$t_sed" -v vl="$t_vork_list" \
  -v grep="$t_grep" -v vw="$t_vork_w" -v fmt="$t_fmt" -v tiny="$t_tiny" -v tl="$t_tiny_list" \
  -v p1t="$t_plain_t1" -v js="$t_jsonl" -v js1="$t_jsonl_t1" -v csv="$t_csv" -v bbs="$t_bbs" -v bbs1="$t_bbs_t1" \
  -v l0="$t_lookup_0" -v l1="$t_lookup_10k" -v l2="$t_lookup_100k" -v l3="$t_lookup_1m" \
  -v pm="$rss_mid" -v pb="$rss_big" -v wm="$rss_w_mid" -v wb="$rss_w_big" -v p1="$rss_t1_big" \
  -v rt="$rss_tiny" -v rl="$rss_tiny_list" -v ms="$million_s" -v mk="$million_kib" \
  -v mstat="$million_status" -v mb="$big_mb" -v cpus="$threads" '
  function verdict(ok) { return ok ? "met" : "NOT MET" }
  function mib(k) { return k / 1024 }
  function absd(x) { return x < 0 ? -x : x }
  BEGIN {
    r = vork / cat
    printf "1. vork %d MB all switches, default threads (%d CPUs) vs cat: %.3f s / %.3f s = %.2fx (target <= 1.5, aim 1.2): %s\n",
      mb, cpus, vork, cat, r, verdict(r <= 1.5)
    r = t2 / cat
    printf "2. the same with VORK_THREADS=2 vs cat: %.3f s / %.3f s = %.2fx (target <= 2.5): %s\n", t2, cat, r, verdict(r <= 2.5)
    r = t1 / cat
    printf "3. the same with VORK_THREADS=1 vs cat: %.3f s / %.3f s = %.2fx (target <= 3): %s\n", t1, cat, r, verdict(r <= 3)
    printf "   (one thread, no switch but -q: %.3f s = %.0f MB/s; all switches %.0f MB/s)\n", p1t, mb / p1t, mb / t1
    r = vl / vork
    printf "4. adding -5 list10k (10,000 phrases): %.3f s / %.3f s = %.2fx (target <= 1.15): %s\n", vl, vork, r, verdict(r <= 1.15)
    r = vw / vork
    printf "5. adding -w: %.3f s / %.3f s = %.2fx (target <= 1.15): %s\n", vw, vork, r, verdict(r <= 1.15)
    ok = pm <= 16384 && pb <= 16384 && absd(pb - pm) <= 2048
    printf "6. peak RSS, default threads, 20 MB %.2f MiB, %d MB %.2f MiB (target <= 16 MiB, within 2 MiB): %s\n",
      mib(pm), mb, mib(pb), verdict(ok)
    printf "   (-w: 20 MB %.2f MiB, %d MB %.2f MiB; one thread, %d MB: %.2f MiB)\n", mib(wm), mb, mib(wb), mb, mib(p1)
    printf "7. a 3 KB listing: %.4f s (target: no slower than before the parallel pass)\n", tiny
    printf "8. peers against vork (default threads): sed -E %.2fx, grep -F -i -v -f %.2fx (against vork with the list), fmt -w 45 %.2fx (against vork -w)\n",
      sed / vork, grep / vl, fmt / vw
    printf "9. the lookup by list size, one thread, -q -0: no list %.3f s, 10,000 phrases %.3f s, 100,000 %.3f s, 1,000,000 %.3f s\n",
      l0, l1, l2, l3
    load = tl - tiny; extra = mib(rl - rt)
    printf "10. loading the 100,000-phrase list: %.3f s (target < 0.05): %s; peak RSS %.1f MiB (%.1f MiB more than without it; target < 24 MiB): %s\n",
      load, verdict(load < 0.05), mib(rl), extra, verdict(mib(rl) < 24)
    printf "    the 1,000,000-phrase list on the 3 KB listing: exit %d, %.2f s (target < 0.5): %s, %.1f MiB\n",
      mstat, ms, verdict(mstat == 0 && ms < 0.5), mib(mk)
    r = js / vork
    printf "11. --format=jsonl against the listing, default threads: %.3f s / %.3f s = %.2fx (target <= 1.3): %s\n", js, vork, r, verdict(r <= 1.3)
    printf "    (one thread: %.3f s / %.3f s = %.2fx; --format=csv, default threads: %.3f s = %.2fx)\n", js1, t1, js1 / t1, csv, csv / vork
    r = bbs / vork; r_one = bbs1 / t1
    printf "12. a FILES.BBS of %d MB against the listing, default threads: %.3f s / %.3f s = %.2fx; one thread: %.3f s / %.3f s = %.2fx (target <= 1.1): %s\n",
      mb, bbs, vork, r, bbs1, t1, r_one, verdict(r <= 1.1 && r_one <= 1.1)
  }'

if [[ -n $base_vork ]]; then
  for pair in out_base.lst:out_vork.lst out_base_t1.lst:out_t1.lst out_base_plain_t1.lst:out_plain_t1.lst \
    out_base_list_t1.lst:out_list_t1.lst; do
    cmp -s "${pair%%:*}" "${pair##*:}" || { echo "   ${pair%%:*} differs from ${pair##*:}: the output changed" >&2; exit 1; }
  done
  echo
  echo "== against $BENCH_BASE ($(git -C "$repo" rev-parse --short "$BENCH_BASE")), same rounds; its outputs are identical"
  awk -v cat="$t_cat" -v copy="$t_copy" -v vork="$t_vork" -v t1="$t_vork_t1" -v p1="$t_plain_t1" -v l1="$t_list_t1" \
    -v b="$t_base" -v b1="$t_base_t1" -v bp1="$t_base_plain_t1" -v bl1="$t_base_list_t1" -v mb="$big_mb" '
    function verdict(ok) { return ok ? "met" : "NOT MET" }
    BEGIN {
      r = b1 / t1
      printf "13. one thread, every switch: %.3f s (%.0f MB/s) against %.3f s (%.0f MB/s) = %.2fx the throughput (target >= 3): %s\n",
        t1, mb / t1, b1, mb / b1, r, verdict(r >= 3)
      r = bp1 / p1
      printf "14. one thread, no switch: %.3f s (%.0f MB/s) against %.3f s (%.0f MB/s) = %.2fx (target >= 2.5): %s\n",
        p1, mb / p1, bp1, mb / bp1, r, verdict(r >= 2.5)
      r = vork / cat
      printf "15. default threads, every switch, against cat: %.3f s / %.3f s = %.2fx (target <= 0.9; the base build %.2fx): %s\n",
        vork, cat, r, b / cat, verdict(r <= 0.9)
      r = l1 / t1
      printf "16. one thread, adding -5 list10k: %.3f s / %.3f s = %.2fx (target <= 1.05; the base build %.2fx): %s\n",
        l1, t1, r, bl1 / b1, verdict(r <= 1.05)
      printf "    what 13 to 15 ask for, against copies that filter nothing: 13 asks for %.3f s and 14 for %.3f s\n", b1 / 3, bp1 / 2.5
      printf "    on one thread, 15 for %.3f s; a copy through user space that replaces its previous copy by a rename, as\n", 0.9 * cat
      printf "    vork replaces its output (dd bs=256K, then mv), takes %.3f s; cat (a copy inside the kernel) %.3f s\n", copy, cat
    }'
fi

# The bar chart: throughput of the big listing, in MB/s.
chart=${BENCH_CHART:-$repo/docs/benchmark.png}
awk -v mb="$big_mb" -v cat="$t_cat" -v vork="$t_vork" -v t2="$t_vork_t2" -v t1="$t_vork_t1" -v sed="$t_sed" \
  -v grep="$t_grep" -v fmt="$t_fmt" -v cpus="$threads" 'BEGIN {
    printf "\"cat\" %.1f\n", mb / cat
    printf "\"vork, %d threads\" %.1f\n", cpus, mb / vork
    printf "\"vork, 2 threads\" %.1f\n", mb / t2
    printf "\"vork, 1 thread\" %.1f\n", mb / t1
    printf "\"grep -F -v -f\" %.1f\n", mb / grep
    printf "\"sed -E\" %.1f\n", mb / sed
    printf "\"fmt -w 45\" %.1f\n", mb / fmt
  }' >chart.dat
gnuplot <<GNUPLOT
set terminal pngcairo size 900,480 font "sans,11"
set output "$chart"
set title "Throughput on the ${big_mb} MB listing (all switches; peers doing part of the job)"
set ylabel "MB/s"
set style fill solid 0.8 border -1
set boxwidth 0.6
set yrange [0:*]
set grid ytics
set xtics rotate by -20
unset key
plot "chart.dat" using 0:2:xtic(1) with boxes lc rgb "#3a6ea5", "" using 0:2:(sprintf("%.0f", \$2)) with labels offset 0,0.8
GNUPLOT
echo "== chart: $chart"
