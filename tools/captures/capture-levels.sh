#!/usr/bin/env bash
# Captures every shipped level as the player sees it, for comparing the look of two builds.
#
#   tools/captures/capture-levels.sh LONGSHOT OUTDIR [WIDTHxHEIGHT] [-- EXTRA GAME FLAGS...]
#
# For each level N (1 to 10) it starts LONGSHOT headless from saved progress at level N and
# writes three PNGs into OUTDIR: level-N-menu.png (the level under the main menu),
# level-N-play.png (the menu dismissed, scope down) and level-N-scope.png (the fire button
# held, scope up). Extra flags after `--` go to every run (for example --render-scale 0.5);
# LEVELS="3 10" captures only those levels.
set -euo pipefail
if [[ $# -lt 2 ]]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
game=$1
out=$2
size=${3:-1920x1080}
shift $(( $# >= 3 ? 3 : 2 ))
[[ ${1:-} == -- ]] && shift
extra=("$@")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
width=${size%x*}
height=${size#*x}
for level in ${LEVELS:-$(seq 1 10)}; do
    data="$work/data-$level"
    mkdir -p "$data/saves"
    cat >"$data/saves/dataSaveName.json" <<JSON
{
  "coins": 0,
  "currentLevel": $((level - 1)),
  "currentWeapon": 1,
  "nextWeaponProgress": 0,
  "unlockedWeapons": [1]
}
JSON
    "$game" --headless --seed 1 --data-dir "$data" --window "$size" --screenshot "$out/level-$level-menu.png" "${extra[@]}" >/dev/null
    cat >"$work/play.txt" <<SCRIPT
@150 down mouse $((width / 2)) $((height * 3 / 4))
@152 up mouse $((width / 2)) $((height * 3 / 4))
@200 capture $out/level-$level-play.png
@210 down finger 0 at Screens/Hud/FireButton
wait 60
capture $out/level-$level-scope.png
SCRIPT
    "$game" --headless --seed 1 --data-dir "$data" --window "$size" --script "$work/play.txt" "${extra[@]}" >/dev/null
    echo "level $level: $out/level-$level-{menu,play,scope}.png"
done
