#!/bin/sh
# Runs a set of F3/F4 analyses headless and writes their screenshots (and a
# few result records) into a folder, so that two builds of the program can be
# compared byte for byte:
#   bench/au_bytecheck.sh PROGRAM OUTDIR            (writes OUTDIR/*.png, *.csv)
#   cmp -s OLD/x.png NEW/x.png for each file, or:  bench/au_bytecheck.sh --compare OLD NEW
# Run from the worktree root (the data folder is ./data).
set -eu
if [ "$1" = "--compare" ]; then
    status=0
    for f in "$2"/*.png "$2"/*.csv; do
        n=$(basename "$f")
        if cmp -s "$f" "$3/$n"; then echo "same     $n"; else echo "DIFFERENT $n"; status=1; fi
    done
    exit $status
fi
prog=$(realpath "$1"); out=$(realpath -m "$2"); mkdir -p "$out"
data=$(realpath data)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
run() {  # name map field script
    name=$1; mapname=$2; field=$3; shift 3
    printf '%b' "$*" > "$work/$name.qvs"
    (cd "$data" && "$prog" --script "$work/$name.qvs" --no-mouse --field "$field" --exit-screenshot "$out/$name.png" $mapname \
        > /dev/null 2>&1) || true
}
# The same for a script that takes its own pictures and records: the last
# screen (which names the record's path) is not kept.
runscript() {  # name map field script
    name=$1; mapname=$2; field=$3; shift 3
    printf '%b' "$*" > "$work/$name.qvs"
    (cd "$data" && "$prog" --script "$work/$name.qvs" --no-mouse --field "$field" $mapname > /dev/null 2>&1) || true
}
run f3_fn31pr ""  table 'key F3\ntype FN31PR\nenter\n'
run f3_em79ut ""  table 'key F3\ntype EM79UT\nenter\n'
run f3_do21   ""  table 'key F3\ntype DO21\nenter\n'
run f3_en61_h90 "" table 'key F8\nkey F8\nkey F3\ntype EN61\nenter\n'
run f3_fn31pr_h100 "" table 'key F8\nkey F8\nkey F8\nkey F3\ntype FN31PR\nenter\n'
run f3_fn31pr_midf8 "" table 'key F3\ntype FN31PR\nenter\nsteps 3000\nkey F8\n'
run f3_cn87 ""    table 'key F3\ntype CN87\nenter\n'
# The screen and the result record part way through F3 (what was drawn and
# kept by the step boundary they are taken at), then F10 there; and the
# record of a whole F3.
for n in 1 2 777 2500 9001 40000; do
    for field in table exact; do
        name=f3_${field}_fn31pr_at$n
        runscript $name "" $field "key F3\ntype FN31PR\nenter\nsteps $n\nscreenshot $out/${name}_shown.png\nexport $out/$name.csv\nkey F10\n"
    done
done
runscript f3_table_fn31pr_record "" table "key F3\ntype FN31PR\nenter\nexport $out/f3_table_fn31pr_record.csv\n"
runscript f3_exact_fn31pr_record "" exact "key F3\ntype FN31PR\nenter\nexport $out/f3_exact_fn31pr_record.csv\n"
run f4_fn31pr_k5 "" table 'key F4\ntype 5\nenter\ntype FN31PR\nenter\n'
run f4_em79_k3 ""  table 'key F4\ntype 3\nenter\ntype EM79\nenter\n'
run f4_fn31_k8_h120 "" table 'key F8\nkey F4\ntype 8\nenter\ntype FN31\nenter\n'
run f3_west_fn31pr west table 'key F3\ntype FN31PR\nenter\n'
run f3_east_fn42 east table 'key F3\ntype FN42\nenter\n'
run f3_eu_jo62 europe exact 'key F3\ntype JO62\nenter\n'
run f4_eu_jo62_k5 europe exact 'key F4\ntype 5\nenter\ntype JO62\nenter\n'
run f3_au_qf22 australia exact 'key F3\ntype QF22\nenter\n'
run f4_au_qf22_k4_h90 australia exact 'key F8\nkey F8\nkey F4\ntype 4\nenter\ntype QF22\nenter\n'
run f3_exact_fn31pr "" exact 'key F3\ntype FN31PR\nenter\n'
# Live picks (L): the live result drawn at each pointer position, one
# screenshot per position.
runlive() {  # name map field keys...
    name=$1; mapname=$2; field=$3; shift 3
    script="$work/$name.qvs"
    printf '%b' "key L\n$1" > "$script"; shift
    for xy in 511,131 515,133 388,132 300,200 450,100 560,250 200,90; do
        printf 'move %s %s\nscreenshot %s\n' "${xy%,*}" "${xy#*,}" "$out/${name}_${xy%,*}_${xy#*,}.png" >> "$script"
    done
    (cd "$data" && "$prog" --script "$script" --field "$field" $mapname > /dev/null 2>&1) || true
}
runlive live_f1 "" table 'key F1\n'
runlive live_f3 "" table 'key F3\n'
runlive live_f3_exact "" exact 'key F3\n'
runlive live_f3_eu europe exact 'key F3\n'
runlive live_f3_au australia exact 'key F3\n'
runlive live_f4_k5 "" table 'key F4\ntype 5\nenter\n'
runlive live_f4_k5_exact "" exact 'key F4\ntype 5\nenter\n'
runlive live_f1_pacific "--frame 75,35,150,-130" exact 'key F1\n'
runlive live_f3_pacific "--frame 75,35,150,-130" exact 'key F3\n'
ls "$out" | wc -l
