#!/bin/bash
# This build's `zelphost print` side by side with the last landed build's
# and with Ghostscript, in one run: the same documents, in alternating
# rounds, each command's CPU seconds (user and system), wall seconds and
# peak memory (maximum resident set), and the ratios between them.
#
#   bench/side_by_side.sh [BUILD_DIR] [ROUNDS] [DOCUMENT]
#
# BUILD_DIR is this build (build when not given), ROUNDS the rounds (3),
# DOCUMENT test (the test page on A4), dense (the report page on Letter,
# the sample printer's default paper) or all (both; the default).  The
# jobs: each document in vector mode (against Ghostscript's PCL-XL colour
# device, pxlcolor) at 1 and 100 pages, and in image-print mode (against
# its CUPS raster device, 8-bit grey) at 1 and 10 pages, all at 600 dpi;
# RUNS="test:vector:1 dense:image:10 ..." in the environment names others.
# Every command is a plain `zelphost print`, as a person types it, report
# included.
#
# BASE (the environment) names the builds to compare with: commits (main
# when not given: the last landed build) or build folders, blank-separated;
# BASE= compares with none.  A commit is built once, fresh from its own
# files (git archive, the demo's targets), into ZELP_BENCH_BUILDS
# (~/.cache/zelp-bench when not given) and kept there for the next run.
#
# Ghostscript is a peer for measuring only: when gs is missing the script
# installs Debian's ghostscript package with apt-get (as root, or with
# sudo without a password); NO_INSTALL=1 leaves it out, and without gs only
# the zelphost columns run.  Nothing of it belongs to the tree.
#
# Each image-print job is also set beside the machine writing the same
# number of bytes to a file (dd from /dev/zero, synced as the spooler syncs
# a job it keeps): the floor of a job that must put its bytes in a file.
#
# The figures: for each job and program the medians of the rounds; this
# build's ratios against each base (base CPU / this CPU: above 1 is
# faster), against Ghostscript (pages per second, this over gs) and against
# the write of its bytes (this / write); and each page past the first (the
# job of N pages less the job of 1 page, over N - 1).  Pin it to two quiet
# cores and read the ratios, which are taken within each round:
#
#   taskset -c 6,7 bench/side_by_side.sh
#
# An image-print page is about 33 MB in either program's file; each file
# is removed after its run.  Scratch files go to TMPDIR.
set -eu

zelp=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$zelp/build"}" && pwd)
rounds=${2:-3}
document=${3:-all}
[ -x "$build/bin/zelphost" ] || { echo "no $build/bin/zelphost: build the tree first (make build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (Debian or Ubuntu: apt-get install time)" >&2; exit 1; }
case "$document" in
test | dense) runs="$document:vector:1 $document:vector:100 $document:image:1 $document:image:10" ;;
all) runs="test:vector:1 test:vector:100 test:image:1 test:image:10
           dense:vector:1 dense:vector:100 dense:image:1 dense:image:10" ;;
*) echo "DOCUMENT is test, dense or all, not '$document'" >&2; exit 2 ;;
esac
runs=${RUNS:-$runs}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Ghostscript, installed when missing (a peer for measuring only).
gs=$(command -v gs || true)
if [ -z "$gs" ] && [ "${NO_INSTALL:-}" != 1 ]; then
    sudo=
    [ "$(id -u)" = 0 ] || sudo="sudo -n"
    echo "Ghostscript (gs) is missing: installing Debian's ghostscript with apt-get" >&2
    if $sudo apt-get install -y -qq ghostscript >"$scratch/apt" 2>&1 ||
        { $sudo apt-get update -qq >>"$scratch/apt" 2>&1 &&
            $sudo apt-get install -y -qq ghostscript >>"$scratch/apt" 2>&1; }; then
        gs=$(command -v gs || true)
    else
        tail -3 "$scratch/apt" >&2
    fi
fi
[ -n "$gs" ] || echo "Ghostscript (gs) is not installed: only the zelphost columns run." >&2

# A commit built once into the build cache: its build folder.
build_commit() { # commit
    local dir="${ZELP_BENCH_BUILDS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelp-bench}/$1"
    if [ ! -x "$dir/src/build/bin/zelphost" ]; then
        echo "building $1 into $dir (once)" >&2
        rm -rf "$dir"
        mkdir -p "$dir/src"
        git -C "$zelp" archive "$1" | tar -x -C "$dir/src"
        if ! (cd "$dir/src" && cmake --preset default >"$dir/build.log" 2>&1 &&
            cmake --build --preset demo -j "${JOBS:-6}" >>"$dir/build.log" 2>&1); then
            echo "cannot build $1: see $dir/build.log" >&2
            exit 1
        fi
    fi
    echo "$dir/src/build"
}

# The programs: this build, the bases, Ghostscript.  A zelphost program
# is its build folder and the source folder its printer comes from.
names=(this)
folders=("$build")
for base in ${BASE-main}; do
    if [ -d "$base" ]; then
        folder=$(cd "$base" && pwd)
        names+=("$(git -C "$folder" rev-parse --short=8 HEAD 2>/dev/null || basename "$folder")")
        folders+=("$folder")
    else
        commit=$(git -C "$zelp" rev-parse --verify --quiet "$base^{commit}") ||
            { echo "BASE: '$base' is neither a build folder nor a commit" >&2; exit 2; }
        names+=("${commit:0:8}")
        folders+=("$(build_commit "$commit")")
    fi
done
printer="ZELP Sample 186"
for i in "${!folders[@]}"; do
    source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "${folders[$i]}/CMakeCache.txt")
    [ -x "${folders[$i]}/bin/zelphost" ] || { echo "no ${folders[$i]}/bin/zelphost" >&2; exit 1; }
    ZELP_MACHINE="$scratch/machine$i" "${folders[$i]}/bin/zelphost" machine init "$scratch/machine$i" >/dev/null
    ZELP_MACHINE="$scratch/machine$i" "${folders[$i]}/bin/zelphost" printer add "$printer" \
        --driver-dir "$source/data/sample" >/dev/null
done
zelphosts=${#names[@]}
[ -z "$gs" ] || names+=(gs)

# The test page in PostScript, drawing what `zelphost print` draws: text in
# several faces, sizes and directions, a frame, dashed and wide lines,
# rectangles, a Bezier shape, a star, clipped boxes and a 64 x 64 image.
write_test_ps() { # pages file
    cat >"$2" <<'EOF'
%!PS-Adobe-3.0
<< /PageSize [595 842] >> setpagedevice
/u 7.2 def
/at { u mul exch u mul exch 842 exch sub } def
/ramp 64 64 mul 3 mul string def
0 1 63 { /y exch def 0 1 63 { /x exch def
  ramp y 64 mul x add 3 mul 2 copy 128 put 2 copy 1 add y 4 mul put 2 add x 4 mul put
} for } for
/testpage { /n exch def
  /Helvetica-Bold 12 selectfont 7 10 at moveto (ZELP test document - page ) show
  n 10 string cvs show
  /Helvetica 9 selectfont 7 13 at moveto
  (DejaVu Sans 9 pt: the quick brown fox jumps over the lazy dog) show
  /Courier 10 selectfont 7 16 at moveto (Fixed pitch: 0123456789 iiiii WWWWW) show
  /Times-Roman 16 selectfont 7 20 at moveto (Nihongo) show
  gsave /Helvetica 10 selectfont 75 60 at translate 90 rotate 0 0 moveto
  (Turned a quarter) show grestore
  0.12 setlinewidth 36 36 moveto 559 36 lineto 559 806 lineto 36 806 lineto closepath stroke
  [2.16 0.72] 0 setdash 7 24 at moveto 45 24 at lineto stroke
  [1.08 0.72 0.36 0.72] 0 setdash 7 26 at moveto 45 26 at lineto stroke [] 0 setdash
  1.2 setlinewidth 0 setlinejoin 7 34 at moveto 12 29 at lineto 17 34 at lineto 22 29 at lineto stroke
  2 setlinejoin 30 34 at moveto 35 29 at lineto 40 34 at lineto 45 29 at lineto stroke
  0.5 setgray 7 39 at moveto 70 39 at lineto 70 37 at lineto 7 37 at lineto fill
  0 setgray 7 49 at moveto 15 49 at lineto 15 41 at lineto 7 41 at lineto fill
  0.5 setgray 25 41 at moveto 32 42 at 32 50 at 25 50 at curveto 18 50 at 18 42 at 25 41 at
  curveto eofill
  0 setgray 54 44 at moveto 46 49 at lineto 43 41 at lineto 51 49 at lineto 40 44 at lineto
  closepath fill
  gsave 10 58 at moveto 20 58 at lineto 20 54 at lineto 10 54 at lineto clip
  0.5 setgray 7 60 at moveto 30 60 at lineto 30 52 at lineto 7 52 at lineto fill grestore
  gsave 36 56 at moveto 44 56 at lineto 44 52 at lineto 36 52 at lineto closepath
  48 60 at moveto 56 60 at lineto 56 56 at lineto 48 56 at lineto closepath clip
  0 setgray 34 62 at moveto 60 62 at lineto 60 50 at lineto 34 50 at lineto fill grestore
  gsave 7 64 at 7.68 sub translate 7.68 7.68 scale
  64 64 8 [64 0 0 -64 0 64] ramp false 3 colorimage grestore
  showpage
} def
EOF
    echo "1 1 $1 { testpage } for" >>"$2"
}

# The dense report page in PostScript, drawing what `zelphost print
# --document dense` draws (host/print_document_dense.cpp) on Letter paper,
# the sample printer's default: the same lines of text in Times-Roman,
# Helvetica and Courier (the faces Liberation Serif, Sans and Mono are
# metric twins of) at the same sizes and places in the printable area (a
# sixth of an inch in from the edges), the same ruled table, chart and
# 600 x 400 photo (made by the same formula, once, and stretched on every
# page).
write_photo_hex() { # file
    awk 'function clamp(v) { v = int(v); return v < 0 ? 0 : v > 255 ? 255 : v }
    BEGIN {
        for (y = 0; y < 400; y++) {
            line = ""
            for (x = 0; x < 600; x++) {
                hill = 250 + 28 * sin(x / 53.0) + 11 * sin(x / 17.0 + 1.3)
                grain = (x * 7919 + y * 104729 + x * y * 31) % 61 - 30
                if (x >= 120 && x < 260 && y >= 190 && y < hill + 10) {
                    win = (x - 130) % 30 < 16 && (y - 205) % 28 < 14 && x < 250
                    r = (win ? 60 : 200) + grain / 3.0
                    g = (win ? 70 : 190) + grain / 3.0
                    b = (win ? 90 : 170) + grain / 3.0
                } else if (y < hill) {
                    r = 110 + int(y * 90 / 250); g = 160 + int(y * 60 / 250)
                    b = 235 - int(y * 20 / 250)
                    d = sqrt((x - 455) ^ 2 + (y - 95) ^ 2)
                    if (d < 40) { r = 255; g = 244; b = 200 }
                    else if (d < 150) { r += (150 - d) * 0.5; g += (150 - d) * 0.4 }
                    r += grain / 4.0; g += grain / 4.0; b += grain / 4.0
                } else {
                    depth = y - hill
                    r = 70 + depth * 0.4 + grain
                    g = 120 + (int((x + y * 2) / 7) % 2 ? 25 : 0) + grain
                    b = 40 + grain / 2.0
                }
                line = line sprintf("%02x%02x%02x", clamp(r), clamp(g), clamp(b))
            }
            print line
        }
    }' >"$1"
}

# The chart's filled curve: from the axis up to the first month, then a
# Bezier curve through the months (Catmull-Rom control points), as the
# document computes it.
write_curve_ps() {
    awk 'BEGIN {
        split("20 24 22 30 28 35 33 38 36 40 42 45", v, " ")
        for (i = 0; i < 12; i++) { x[i] = 82 + i * 17 + 5; y[i] = 780 - (484 - v[i + 1] * 130 / 160) }
        printf "%.3f %.3f moveto %.3f %.3f lineto\n", x[0], 780 - 484, x[0], y[0]
        for (i = 0; i < 11; i++) {
            a = i > 0 ? i - 1 : 0; d = i + 2 < 12 ? i + 2 : 11
            printf "%.3f %.3f %.3f %.3f %.3f %.3f curveto\n", x[i] + (x[i + 1] - x[a]) / 6,
                y[i] + (y[i + 1] - y[a]) / 6, x[i + 1] - (x[d] - x[i]) / 6,
                y[i + 1] - (y[d] - y[i]) / 6, x[i + 1], y[i + 1]
        }
        printf "%.3f %.3f lineto closepath\n", x[11], 780 - 484
    }'
}

write_dense_ps() { # pages file photo-hex
    {
        cat <<'EOF'
%!PS-Adobe-3.0
<< /PageSize [612 792] >> setpagedevice
/Y { 780 exch sub } def
/fTitle /Helvetica-Bold findfont 16 scalefont def
/fHead /Helvetica-Bold findfont 12 scalefont def
/fSerif /Times-Roman findfont 10 scalefont def
/fSans /Helvetica findfont 9 scalefont def
/fMono /Courier findfont 8 scalefont def
/fSmall /Helvetica findfont 8 scalefont def
/fTHead /Helvetica-Bold findfont 9 scalefont def
/txt { /s exch def Y moveto setfont s show } def  % font x y string
/lines { /arr exch def /lead exch def /y0 exch def /x0 exch def /f exch def
  0 1 arr length 1 sub { /i exch def f x0 y0 i lead mul add arr i get txt } for } def
/ln { Y 4 2 roll Y moveto lineto setlinewidth stroke } def  % width x1 y1 x2 y2
/box { /b exch def /r exch def /t exch def /l exch def  % left top right bottom
  newpath l t Y moveto r t Y lineto r b Y lineto l b Y lineto closepath fill } def
/py { 130 mul 160 div 484 exch sub } def
/cols [54 204 288 372 456 541] def
/table [
 [(Office) (First quarter) (Second quarter) (Image print) (Colour pages)]
 [(Hall, second floor) (184,220) (231,904) (12,408) (0)]
 [(Hall, third floor) (142,816) (175,332) (9,876) (0)]
 [(Sales office) (61,090) (70,215) (2,310) (18,442)]
 [(Print room) (98,400) (121,730) (30,112) (4,020)]
 [(Total) (486,526) (599,181) (54,706) (22,462)]
] def
/pages [62 70 81 77 90 104 98 111 120 116 128 140] def
/target [60 66 72 78 84 90 96 102 108 114 120 126] def
/months [(J) (F) (M) (A) (M) (J) (J) (A) (S) (O) (N) (D)] def
EOF
        cat <<'EOF'
/summary [
(The print service carried more work this quarter than in any quarter before it. Offices on the)
(second and third floors moved their monthly statements, delivery notes and price lists from the)
(old line printers to the shared office printers, and the volume of long jobs grew by a third.)
(Most of these jobs are reports like this one: pages of running text in a serif face, tables of)
(figures with ruled lines, a chart drawn from the month's numbers and a photograph of the site or)
(the product. The printers received them as page descriptions in vector form, so that a page of)
(text travels as a few kilobytes of glyphs and positions rather than as a picture of the whole)
(sheet, and the queues stayed short even at the end of the month, when the statements of every)
(branch are printed in one evening. Jobs printed as images, which some older applications still)
(ask for, took longer and made the spool folder grow; the table below counts them apart. The help)
(desk answered fewer calls about lost jobs than last quarter: a job that fails is now removed)
(whole, and the printer reports a paper jam or an empty tray before the next job starts, so that)
(nobody waits at a printer that has stopped. Jobs now wait for a printer for eleven seconds at)
(the median.)
] def
/outlook [
(Toner use per page fell slightly, because more offices print in draft quality for internal)
(copies and keep the fine setting for letters that leave the building. The two new colour)
(printers in the sales office were set up in the middle of the quarter; their pages are counted)
(with the rest and shown in the last column of the table. Next quarter the print room takes over)
(the bound reports of the finance office, about four thousand pages a month, and the third)
(floor's old printer is retired once its lease ends in September. A second finisher for the print)
(room is on order and should arrive before the end of July.)
] def
/notes [
(Notes. Pages are counted at the printer, after duplex printing and before the finisher, so a sheet)
(printed on both sides counts as two pages. Image-print jobs are jobs the application or the user)
(sent as pictures of whole pages; they are counted in the same totals. The targets were set at the)
(start of the year from the volume of the year before, plus a tenth for the offices that moved to the)
(shared printers. The photograph shows the new print room on the ground floor, taken on the morning)
(it opened. Figures for the last month are provisional until the meter readings of the leased)
(machines arrive. Questions about this report go to the office services desk, extension 4410.)
] def
/log [
(2026-06-30 18:02:11  queue HALL-2   job 48213  412 pages  vector       done  41 s)
(2026-06-30 18:03:40  queue HALL-2   job 48214   96 pages  image print  done  37 s)
(2026-06-30 18:05:02  queue SALES-C  job 48215   18 pages  vector       done   6 s)
(2026-06-30 18:05:17  queue HALL-3   job 48216  250 pages  vector       done  27 s)
(2026-06-30 18:06:29  queue ROOM-1   job 48217  600 pages  vector       done  58 s)
(2026-06-30 18:07:55  queue HALL-2   job 48218   12 pages  vector       held  --  )
] def
/curve {
EOF
        write_curve_ps
        cat <<'EOF'
} def
/pagenumber { /y exch def fSans setfont 470 y Y moveto (Page ) show
  n 10 string cvs show ( of ) show total 10 string cvs show } def
/densepage { /n exch def gsave 12 0 translate
  fTitle 54 34 (Print service report, second quarter) txt 34 pagenumber
  1 54 40 541 40 ln
  fHead 54 56 (1. Summary) txt fHead 54 230 (2. Pages by quarter) txt
  fHead 54 342 (3. Monthly volume) txt fHead 54 532 (4. Outlook) txt
  fSerif 54 70 11 summary lines fSerif 54 546 11 outlook lines
  % the table
  0.8667 setgray 54 236 541 251 box 0 setgray
  0 1 5 { /row exch def
    0 1 4 { /col exch def
      row 0 eq row 5 eq or { fTHead } { fSans } ifelse
      cols col get 5 add 236 row 15 mul add 11 add table row get col get txt } for } for
  0 1 6 { /row exch def row 1 eq { 1 } { 0.5 } ifelse
    54 236 row 15 mul add 541 236 row 15 mul add ln } for
  cols { /x exch def 0.5 x 236 x 326 ln } forall
  % the chart
  1 1 4 { /k exch def 0.6 setgray [3 2] 0 setdash 0 78 k 40 mul py 286 k 40 mul py ln
    [] 0 setdash 0 setgray fSmall 58 k 40 mul py 3 add k 40 mul 4 string cvs txt } for
  0.949 0.722 0.447 setrgbcolor newpath curve fill
  0 1 11 { /i exch def /l 82 i 17 mul add def
    0.2 0.4 0.8 setrgbcolor l pages i get py l 10 add 484 box
    0 setgray fSmall l 2.5 add 495 months i get txt } for
  0.8 0.2 0.2 setrgbcolor 1.5 setlinewidth
  87 target 0 get py Y moveto 1 1 11 { /i exch def 87 i 17 mul add target i get py Y lineto } for
  stroke
  0 setgray 0.75 setlinewidth 78 354 Y moveto 78 484 Y lineto 286 484 Y lineto stroke
  0.2 0.4 0.8 setrgbcolor 84 358 90 364 box 0 setgray fSmall 94 364 (Pages, thousands) txt
  0.949 0.722 0.447 setrgbcolor 84 368 90 374 box 0 setgray fSmall 94 374 (Image print) txt
  0.8 0.2 0.2 setrgbcolor 1.5 82 381 92 381 ln
  0 setgray fSmall 94 384 (Target) txt
  % the photo
  gsave 306 504.5 Y translate 235 156.5 scale
  600 400 8 [600 0 0 -400 0 400] photo false 3 colorimage grestore
  fSmall 306 516 (The new print room on the ground floor, on the morning it opened.) txt
  fSans 54 628 10.5 notes lines fMono 54 704 9 log lines
  fSmall 54 762 (Office services - internal) txt 762 pagenumber
  grestore showpage
} def
/photo 720000 string def
currentfile photo readhexstring pop
EOF
        cat "$3"
        echo "/total $1 def"
        echo "1 1 $1 { densepage } for"
    } >"$2"
}

# CPU seconds (user and system), wall seconds and peak memory in KiB of a
# command, its output kept in $scratch/out.
measure() {
    /usr/bin/time -f '%U %S %e %M' -o "$scratch/time" "$@" >"$scratch/out" 2>&1 || {
        echo "failed: $*" >&2
        tail -5 "$scratch/out" >&2
        exit 1
    }
    awk '{ printf "%.3f %.3f %d", $1 + $2, $3, $4 }' "$scratch/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The PostScript twins of the jobs, for Ghostscript.
if [ -n "$gs" ]; then
    for run in $runs; do
        IFS=: read -r doc mode pages <<<"$run"
        ps="$scratch/$doc$pages.ps"
        [ -f "$ps" ] && continue
        if [ "$doc" = test ]; then
            write_test_ps "$pages" "$ps"
        else
            [ -f "$scratch/photo.hex" ] || write_photo_hex "$scratch/photo.hex"
            write_dense_ps "$pages" "$ps" "$scratch/photo.hex"
        fi
    done
fi

# One job by program i: "cpu wall kib bytes".
run_job() { # i doc mode pages
    local i=$1 doc=$2 mode=$3 pages=$4
    if [ "$i" -lt "$zelphosts" ]; then
        local set=()
        [ "$mode" = image ] && set=(--set zdmImagePrint=1)
        local m
        m=$(ZELP_MACHINE="$scratch/machine$i" measure "${folders[$i]}/bin/zelphost" print \
            "$printer" --document "$doc" --pages "$pages" "${set[@]}")
        # "job 3 spooled: 10 pages, 330123456 bytes, on ..."
        local bytes
        bytes=$(sed -n 's/^job [0-9]* spooled: [0-9]* pages\{0,1\}, \([0-9]*\) bytes.*/\1/p' "$scratch/out")
        find "$scratch/machine$i" -name '*.SPL' -delete
        echo "$m ${bytes:-0}"
    else
        local device=(-sDEVICE=pxlcolor)
        [ "$mode" = image ] && device=(-sDEVICE=cups -dcupsColorSpace=0 -dcupsBitsPerColor=8)
        local m
        m=$(measure "$gs" -q -dNOPAUSE -dBATCH -dSAFER -r600 "${device[@]}" \
            -sOutputFile="$scratch/gs.out" "$scratch/$doc$pages.ps")
        echo "$m $(stat -c %s "$scratch/gs.out")"
        rm -f "$scratch/gs.out"
    fi
}

# The machine writing bytes to a file, synced: "cpu wall kib bytes".
write_bytes() { # bytes
    local m
    m=$(measure dd if=/dev/zero of="$scratch/write.out" bs=1M count=$(($1 / 1048576)) conv=fsync status=none)
    rm -f "$scratch/write.out"
    echo "$m $1"
}

results="$scratch/results"
: >"$results"
programs=${#names[@]}
for round in $(seq "$rounds"); do
    for run in $runs; do
        IFS=: read -r doc mode pages <<<"$run"
        # Alternating: each round starts with the next program.
        for k in $(seq 0 $((programs - 1))); do
            i=$(((k + round) % programs))
            echo "$run ${names[$i]} $round $(run_job "$i" "$doc" "$mode" "$pages")" >>"$results"
        done
        if [ "$mode" = image ]; then
            bytes=$(awk -v r="$run" -v n=this -v o="$round" '$1 == r && $2 == n && $3 == o { print $7 }' "$results")
            echo "$run write $round $(write_bytes "$bytes")" >>"$results"
        fi
    done
done

# Columns of a result row: run program round cpu wall kib bytes.
field() { # run program column
    awk -v r="$1" -v n="$2" -v c="$3" '$1 == r && $2 == n { print $c }' "$results" | median
}
# The median of each round's ratio of column c, program a over program b.
ratio() { # run a b column
    awk -v r="$1" -v a="$2" -v b="$3" -v c="$4" '$1 == r && $2 == a { x[$3] = $c }
        $1 == r && $2 == b { y[$3] = $c }
        END { for (k in x) if ((k in y) && y[k] > 0) print x[k] / y[k] }' "$results" | median
}

echo "this build: $build"
for i in $(seq 1 $((zelphosts - 1))); do echo "base ${names[$i]}: ${folders[$i]}"; done
[ -z "$gs" ] || echo "gs: $("$gs" --version) ($gs)"
echo "$rounds round(s), medians; CPU = user + system seconds of the whole command"
echo
printf '%-17s %-9s %9s %9s %9s %14s\n' job program "CPU s" "wall s" "peak MB" "file bytes"
for run in $runs; do
    for name in "${names[@]}" write; do
        grep -q "^$run $name " "$results" || continue
        printf '%-17s %-9s %9.3f %9.3f %9.1f %14s\n' "$run" "$name" "$(field "$run" "$name" 4)" \
            "$(field "$run" "$name" 5)" "$(field "$run" "$name" 6 | awk '{ print $1 / 1024 }')" \
            "$(field "$run" "$name" 7)"
    done
done
echo
echo "ratios of this build, medians of each round's ratio (CPU; image-print also wall):"
for run in $runs; do
    line=""
    for i in $(seq 1 $((zelphosts - 1))); do
        line="$line  ${names[$i]}/this $(ratio "$run" "${names[$i]}" this 4 | awk '{ printf "%.2fx", $1 }')"
    done
    [ -z "$gs" ] || line="$line  gs/this $(ratio "$run" gs this 4 | awk '{ printf "%.2fx", $1 }')"
    if grep -q "^$run write " "$results"; then
        line="$line  this/write $(ratio "$run" this write 4 | awk '{ printf "%.2fx", $1 }')"
        line="$line (wall $(ratio "$run" this write 5 | awk '{ printf "%.2fx", $1 }'))"
    fi
    printf '%-17s%s\n' "$run" "$line"
done
echo
echo "each page past the first, CPU ms (the job of N pages less the job of 1, over N - 1):"
for run in $runs; do
    IFS=: read -r doc mode pages <<<"$run"
    [ "$pages" -gt 1 ] && echo "$runs" | grep -qw "$doc:$mode:1" || continue
    line=""
    for name in "${names[@]}"; do
        per=$(echo "$(field "$doc:$mode:1" "$name" 4) $(field "$run" "$name" 4) $pages" |
            awk '{ printf "%.2f", ($2 - $1) * 1000 / ($3 - 1) }')
        line="$line  $name $per"
        [ "$name" != this ] || per_this=$per
        [ "$name" != gs ] || per_gs=$per
    done
    if [ -n "$gs" ]; then
        line="$line  gs/this $(echo "$per_gs $per_this" | awk '{ printf "%.2fx", ($2 > 0 ? $1 / $2 : 0) }')"
    fi
    printf '%-17s%s\n' "$run" "$line"
done
