#!/usr/bin/env bash
# How often the game folders include each other: one line per pair of folders that include
# one another, "A -> B: n" for every other include across folders, then the pairs that go
# both ways. Run from anywhere: tools/include-graph.sh [REPO]
set -euo pipefail
repo=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$repo"
folders=(game aircraft missions cameras frontend audio ads app)
declare -A count
for from in "${folders[@]}"; do
    [ -d "$from" ] || continue
    for to in "${folders[@]}"; do
        [ "$from" = "$to" ] && continue
        n=$(grep -rhE "^#include \"$to/" "$from" --include='*.h' --include='*.cpp' | wc -l || true)
        count[$from,$to]=$n
        [ "$n" -gt 0 ] && echo "$from -> $to: $n"
    done
done
echo "both ways:"
pairs=0
for i in "${!folders[@]}"; do
    for j in "${!folders[@]}"; do
        [ "$i" -lt "$j" ] || continue
        a=${folders[$i]} b=${folders[$j]}
        ab=${count[$a,$b]:-0} ba=${count[$b,$a]:-0}
        if [ "$ab" -gt 0 ] && [ "$ba" -gt 0 ]; then
            echo "  $a/$b: $ab and $ba"
            pairs=$((pairs + 1))
        fi
    done
done
echo "pairs: $pairs"
