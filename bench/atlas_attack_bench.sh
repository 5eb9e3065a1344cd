#!/bin/bash
# A hostile world atlas in the current folder: one border line of 2.6 million
# points zig-zagging between 180 W and 180 E, and 5 million borders of one
# point each (bench/craft_atlas.py; both within the 16 MiB the program reads);
# and the worst an atlas may still be: a border line and a land ring of
# 499,000 points zig-zagging across the whole map.
# For each: wall time and peak memory of the first map of the whole world
# (start-up, then Q), and of start-up, zoom in and a pan east (+, Right, Q),
# through a headless script; the bundled atlas alike for comparison. CPU time
# (user + system) says more than wall time on a busy machine.
#
#   bench/atlas_attack_bench.sh QUORVANE_BINARY DATA_DIR
#
# Use a Release build (no sanitizers) for figures to compare.
set -u
binary=$(readlink -f "${1:?usage: atlas_attack_bench.sh QUORVANE_BINARY DATA_DIR}")
data_dir=$(readlink -f "${2:?usage: atlas_attack_bench.sh QUORVANE_BINARY DATA_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-atlas-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$work/"
python3 "$here/craft_atlas.py" zigzag 2600000 "$work/zigzag.atlas"
python3 "$here/craft_atlas.py" dots 5000000 "$work/dots.atlas"
python3 "$here/craft_atlas.py" zigzag 499000 "$work/zigzag-499k.atlas"
python3 "$here/craft_atlas.py" ring 499000 "$work/ring-499k.atlas"
cp "$data_dir/world.atlas" "$work/bundled.atlas"
printf 'key q\n' >"$work/first.qvs"
printf 'key +\nkey right\nkey q\n' >"$work/zoom-pan.qvs"
cd "$work" || exit 1

for atlas in bundled zigzag dots zigzag-499k ring-499k; do
    cp "$atlas.atlas" world.atlas
    for script in first zoom-pan; do
        /usr/bin/time -f '%e %U %S %M' -o time.txt "$binary" --script "$script.qvs" --frame 90,-90,-180,180 \
            >out.txt 2>err.txt
        status=$?
        read -r seconds user system kilobytes < <(tail -n 1 time.txt)
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
        printf '%-12s %-9s status %d  %7.2f s wall %7.2f s CPU  peak %6d MB  %s\n' "$atlas" "$script" "$status" \
            "$seconds" "$cpu" $((kilobytes / 1024)) "$(head -c 150 err.txt | head -n 1)"
    done
done
