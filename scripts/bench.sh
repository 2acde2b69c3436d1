#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs every one, then prints each
# engine-versus-baseline ratio next to its goal (bench/README.md lists them).
# Benchmarks that draw get the virtual display when there is no screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for b in "$build"/bench/bench_*; do
  name="$(basename "$b")"
  echo "== $name"
  "$root/scripts/with-display.sh" "$b" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@"
done
python3 - "$out" <<'PY'
import json, pathlib, sys
rows, figures = [], []
for f in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    for b in json.loads(f.read_text()).get("benchmarks", []):
        if "ratio" in b:
            rows.append((b["name"], b["ratio"], b.get("goal", 0)))
        for key, goal in b.items():
            if key.startswith("goal_") and key[5:] in b:
                figures.append((b["name"], key[5:], b[key[5:]], goal))
print("\n%-58s %8s %8s" % ("ratio (engine / baseline)", "now", "goal"))
for name, ratio, goal in rows:
    within = "ok" if (ratio >= goal if "per_wall" in name else ratio <= goal) else "over"
    print("%-58s %8.2f %8.2f  %s" % (name.split("/iterations")[0], ratio, goal, within))
# Figures with a goal of their own (frame times, frames per second).
if figures:
    print("\n%-58s %8s %8s" % ("figure", "now", "goal"))
    for name, key, now, goal in figures:
        within = "ok" if (now >= goal if "fps" in key else now <= goal) else "over"
        print("%-58s %8.2f %8.2f  %s" % (name.split("/iterations")[0] + " " + key, now, goal, within))
PY
