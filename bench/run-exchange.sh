#!/usr/bin/env bash
# The exchange of the user's layer between machines: the size of the file a
# week of edits writes, and the time trovella-cli takes to merge a file of
# 10,000 records into a library of 10,000 caches (wall and processor time,
# beside an exchange that meets nobody, which opens the library and records
# its state the same way).
# Usage: bench/run-exchange.sh [ROUNDS]   (the trovella-cli of $BENCH_CLI or build/)
set -euo pipefail
cd "$(dirname "$0")/.."
CLI=${BENCH_CLI:-$PWD/build/src/cli/trovella-cli}
ROUNDS=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME" "$work/setup" "$work/week" "$work/meet" "$work/nobody"

python3 bench/gen_gpx.py 10000 "$work/pq.gpx" --logs 2 >/dev/null
lib=$work/desk.rsd
"$CLI" --library "$lib" import "$work/pq.gpx" >/dev/null
"$CLI" --library "$lib" exchange --folder "$work/setup" --machine desk >/dev/null
mapfile -t codes < <(grep -o '<name>GC[A-Z0-9]*</name>' "$work/pq.gpx" | sed 's/<[^>]*>//g')

# A week of a keen cacher's edits (10 finds and 10 notes a day, 3 corrections a
# day), after another machine ("laptop") has merged all this one wrote before.
cp "$lib" "$work/week.rsd"
"$CLI" --library "$work/week.rsd" exchange --folder "$work/week" --machine desk >/dev/null
mark=$(python3 -c 'import json, sys
print(max(json.loads(l)["changed_at"] for l in open(sys.argv[1])))' "$work/week/desk.trovella-layer.jsonl")
echo "{\"code\":\"\",\"field\":\"\",\"value\":null,\"changed_at\":\"$mark\",\"machine\":\"desk\",\"op\":\"seen\"}" \
  > "$work/week/laptop.trovella-layer.jsonl"
"$CLI" --library "$work/week.rsd" exchange --folder "$work/week" --machine desk >/dev/null
for i in $(seq 0 69); do
  "$CLI" --library "$work/week.rsd" set "${codes[$i]}" --found >/dev/null
  "$CLI" --library "$work/week.rsd" set "${codes[$i]}" --note "Found with the kids after a long search, log $i." >/dev/null
done
for i in $(seq 70 90); do
  "$CLI" --library "$work/week.rsd" set "${codes[$i]}" --corrected "N 47 2$((i % 10)).123 E 008 3$((i % 10)).456" >/dev/null
done
"$CLI" --library "$work/week.rsd" exchange --folder "$work/week" --machine desk >/dev/null
size=$(stat -c %s "$work/week/desk.trovella-layer.jsonl")
lines=$(wc -l < "$work/week/desk.trovella-layer.jsonl")
echo "a week of edits (70 finds, 70 notes, 21 corrections): $lines records, $size bytes"

# 10,000 records of another machine: notes, finds, corrections, and a list with its members.
python3 - "$work/meet/pal.trovella-layer.jsonl" "${codes[@]}" <<'PY'
import json, sys
out, codes = sys.argv[1], sys.argv[2:]
at = "2026-03-02T10:%02d:%02d.000Z"
with open(out, "w") as f:
    def rec(code, field, value, op, i):
        f.write(json.dumps({"code": code, "field": field, "value": value, "changed_at": at % (i // 60 % 60, i % 60),
                            "machine": "pal", "op": op}, separators=(",", ":")) + "\n")
    rec("", "listname:0123456789abcdef0123456789abcdef", "From the laptop", "set", 0)
    for i, code in enumerate(codes[:9999]):
        kind = i % 4
        if kind == 0: rec(code, "note", "A note of the laptop's, %d." % i, "set", i)
        elif kind == 1: rec(code, "found", "2026-03-%02d" % (1 + i % 28), "set", i)
        elif kind == 2: rec(code, "correction", "%.6f,%.6f" % (47 + i / 1e5, 8 + i / 1e5), "set", i)
        else: rec(code, "list:0123456789abcdef0123456789abcdef", "", "add", i)
PY
echo "merge of $(wc -l < "$work/meet/pal.trovella-layer.jsonl") records into 10,000 caches (wall / user+sys seconds):"
for round in $(seq 1 "$ROUNDS"); do
  for what in nobody meet; do
    cp "$lib" "$work/run.rsd"
    rm -f "$work/$what/run.trovella-layer.jsonl"
    t=$( { /usr/bin/time -f "%e %U %S" "$CLI" --library "$work/run.rsd" exchange --folder "$work/$what" --machine run >/dev/null; } 2>&1 | tail -1)
    read -r wall user sys <<<"$t"
    echo "  round $round, $( [[ $what == meet ]] && echo "merge        " || echo "meets nobody "): $wall / $(echo "$user + $sys" | bc)"
  done
done
