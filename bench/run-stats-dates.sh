#!/usr/bin/env bash
# The user's statistics (trovella-cli stats --html, and the summary) on a library of
# 15 finds of the user's, one of a cache placed in the year 9999 and one logged in 9999:
# seconds and the page's size.
# Usage: bench/run-stats-dates.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
CLI="$BUILD/src/cli/trovella-cli"
if [[ ! -x "$CLI" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target trovella-cli >/dev/null
fi
WORK=$(mktemp -d "${BENCH_WORK_DIR:-/tmp}/trovella-bench-dates.XXXXXX")
trap '[[ -n "${KEEP:-}" ]] || rm -rf "$WORK"' EXIT
export HOME="$WORK" XDG_DATA_HOME="$WORK/.local/share" XDG_CONFIG_HOME="$WORK/.config"
LIB="$WORK/dates.rsd"
mkdir -p "$XDG_CONFIG_HOME"
echo '<Prefs><Owner>Bench Finder</Owner></Prefs>' >"$XDG_CONFIG_HOME/trovella preferences.plist"
echo '<?xml version="1.0"?><gpx version="1.0"></gpx>' >"$WORK/none.gpx"
"$CLI" --library "$LIB" import "$WORK/none.gpx" >/dev/null 2>&1   # made as the program makes a library
{
  echo "begin;"
  for i in $(seq 1 15); do
    placed=2010-01-01; found=$(printf '2024-05-%02d' "$i")
    [[ $i -eq 1 ]] && placed=9999-12-31
    [[ $i -eq 2 ]] && found=9999-01-01
    echo "insert into waypoints (waypointid,gcid,name,latitude,longitude,date) values ($i,'GCD$i','Cache $i',47,8,'$placed');"
    echo "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,finderid) values ($i,'GCD$i','Found it','Bench Finder','$found',null);"
  done
  echo "commit;"
} | sqlite3 "$LIB"
for mode in html summary; do
  args=(stats)
  [[ $mode == html ]] && args+=(--html "$WORK/page.html")
  start=$(date +%s.%N)
  "$CLI" --library "$LIB" "${args[@]}" >"$WORK/out.txt"
  end=$(date +%s.%N)
  printf 'stats %-8s seconds=%.2f' "$mode" "$(echo "$end - $start" | bc)"
  [[ -f "$WORK/page.html" ]] && printf ' page=%dKB' $(( $(stat -c %s "$WORK/page.html") / 1024 ))
  echo
  rm -f "$WORK/page.html"
done
