#!/usr/bin/env bash
# The exchange of the user's layer between machines, on two roads real users take:
#  1. the first exchange after a GSAK database of the real shape (12,600 caches,
#     32 custom columns, bench/gen_gsak.py) was imported: the size of the file the
#     desk writes, the time and peak memory of that exchange, and of the laptop's
#     (which imported the same database) merging it;
#     and of a merge of 150,000 records that change values (the window's start merges
#     them on a thread of its own: its peak memory is what the merge holds);
#  2. a year of weekly edits on three machines (each a find, a note and a
#     correction a week on a library of 2,000 caches, then an exchange): the sizes
#     of the three files after the year and the time of the last round.
# Wall-clock seconds, processor seconds and peak memory from /usr/bin/time -v.
# Usage: bench/run-exchange.sh   (the trovella-cli of $BENCH_CLI or build/)
set -euo pipefail
cd "$(dirname "$0")/.."
CLI=${BENCH_CLI:-$PWD/build/src/cli/trovella-cli}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=${BENCH_WORK_DIR:-$(mktemp -d)}
[[ -n ${BENCH_WORK_DIR:-} ]] || trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
rm -rf "$work/gsak" "$work/year" "$work/m150" "$work"/*.rsd*
mkdir -p "$HOME" "$work/gsak" "$work/year"

# Runs trovella-cli; prints "wall-s cpu-s peak-MB" of it.
timed() {
  /usr/bin/time -v "$CLI" "$@" >"$work/out.txt" 2>"$work/time.txt" || { cat "$work/out.txt" "$work/time.txt"; exit 1; }
  awk '/Elapsed \(wall clock\)/ { n = split($NF, t, ":"); wall = (n == 3 ? t[1] * 3600 + t[2] * 60 + t[3] : t[1] * 60 + t[2]) }
       /User time/ { user = $NF } /System time/ { sys = $NF } /Maximum resident/ { mb = $NF / 1024 }
       END { printf "%.2f s wall, %.2f s cpu, %.0f MB peak", wall, user + sys, mb }' "$work/time.txt"
}
layer() { ls "$1"/"$2".*.trovella-layer.jsonl; }

# 1. The first exchange after the GSAK import.
DB=${BENCH_GSAK_DB:-$work/sqlite.db3}
[[ -f "$DB" ]] || python3 bench/gen_gsak.py "$DB" --size real >/dev/null
for m in desk laptop; do "$CLI" --library "$work/$m.rsd" import "$DB" >/dev/null; done
cp "$work/laptop.rsd" "$work/laptop-imported.rsd"
echo "GSAK library (12,600 caches, 32 custom columns), the first exchange:"
echo "  desk writes:    $(timed --library "$work/desk.rsd" exchange --folder "$work/gsak" --machine desk)"
f=$(layer "$work/gsak" desk)
echo "  its file:       $(($(wc -l <"$f") - 1)) records, $(stat -c %s "$f") bytes (the cap a peer reads is 256 MB)"
# Kept for 1b: once the laptop says it holds all of it, the desk's next file is empty.
cp "$f" "$work/desk-first.jsonl"
echo "  laptop merges:  $(timed --library "$work/laptop.rsd" exchange --folder "$work/gsak" --machine laptop)"
f=$(layer "$work/gsak" laptop)
echo "  laptop's file:  $(($(wc -l <"$f") - 1)) records, $(stat -c %s "$f") bytes"
echo "  desk again:     $(timed --library "$work/desk.rsd" exchange --folder "$work/gsak" --machine desk)"
f=$(layer "$work/gsak" desk)
echo "  desk's file now: $(($(wc -l <"$f") - 1)) records, $(stat -c %s "$f") bytes"

# 1b. The start-up merge of 150,000 records that change values (a machine whose
#     user columns, flags and notes were edited after the desk's first file):
#     the laptop as it was after its import merges them.
cp "$work/laptop-imported.rsd" "$work/laptop150.rsd"
mkdir -p "$work/m150"
python3 - "$work/desk-first.jsonl" "$work/m150" <<'PY'
import datetime, json, sys
# Another machine's file: the first 150,000 column values, flags and notes of the
# desk's file, each changed later than the laptop's own record of it.
src, folder = sys.argv[1], sys.argv[2]
machine = '0123456789abcdef'
at = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0) + datetime.timedelta(hours=1)
base = int(at.timestamp() * 1000)
n = 0
with open(src) as f, open('%s/pal.%s.trovella-layer.jsonl' % (folder, machine), 'w') as out:
    for line in f:
        o = json.loads(line)
        kind = o['field'].split(':')[0]
        if o.get('op') == 'seen' or kind not in ('column', 'note', 'flag'):
            continue
        if kind == 'column':
            t, v = json.loads(o['value'])
            o['value'] = json.dumps([t, v + '1' if t == 'number' else v + ' (pal)'], separators=(',', ':'))
        else:
            o['value'] = o['value'] + ' (pal)' if kind == 'note' else 'pal'
        o.update(machine=machine, changed_at=at.strftime('%Y-%m-%dT%H:%M:%S.000Z'), clock=base + n, seq=n + 1)
        out.write(json.dumps(o, separators=(',', ':'), sort_keys=True) + '\n')
        n += 1
        if n == 150000:
            break
if n < 150000:
    sys.exit('only %d records of values in %s' % (n, src))
PY
echo "150,000 records that change values, merged (and the laptop's file written):"
echo "  laptop merges:  $(timed --library "$work/laptop150.rsd" exchange --folder "$work/m150" --machine laptop)"
echo "  $(head -1 "$work/out.txt")"

# 2. A year of weekly edits on three machines.
python3 bench/gen_gpx.py 2000 "$work/pq.gpx" --logs 1 >/dev/null
mapfile -t codes < <(grep -o '<name>GC[A-Z0-9]*</name>' "$work/pq.gpx" | sed 's/<[^>]*>//g')
for m in desk laptop phone; do "$CLI" --library "$work/y-$m.rsd" import "$work/pq.gpx" >/dev/null; done
for week in $(seq 0 51); do
  for m in desk laptop phone; do
    i=$(( (week * 3 + ${#m}) % ${#codes[@]} ))
    "$CLI" --library "$work/y-$m.rsd" set "${codes[$i]}" --found >/dev/null
    "$CLI" --library "$work/y-$m.rsd" set "${codes[$((i + 1))]}" --note "Week $week on the $m: found it under the root." >/dev/null
    "$CLI" --library "$work/y-$m.rsd" set "${codes[$((i + 2))]}" --corrected "N 47 2$((week % 10)).123 E 008 3$((week % 10)).456" >/dev/null
    if [[ $week == 51 ]]; then
      echo "  week 52, $m exchanges: $(timed --library "$work/y-$m.rsd" exchange --folder "$work/year" --machine "$m")"
    else
      "$CLI" --library "$work/y-$m.rsd" exchange --folder "$work/year" --machine "$m" >/dev/null
    fi
  done
done
echo "a year of weekly edits on three machines (2,000 caches; 156 finds, 156 notes, 156 corrections in all):"
for m in desk laptop phone; do
  f=$(layer "$work/year" "$m")
  echo "  $m's file: $(($(wc -l <"$f") - 1)) records, $(stat -c %s "$f") bytes"
done
