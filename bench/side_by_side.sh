#!/bin/bash
# The same test page printed by `zelphost print` and by Ghostscript, side by
# side: 1, 10 and 100 pages, in vector mode (against Ghostscript's PCL-XL
# colour device, pxlcolor) and in image-print mode (against its CUPS raster
# device, 8-bit grey), A4 at 600 dpi, in alternating rounds.  Prints the CPU
# seconds of each whole command (median of the rounds) and the ratio of
# pages per second, zelphost over Ghostscript (the median of each round's
# ratio), and the CPU time of each page past the first.  Each writes its
# output to a file, as zelphost writes its job to the spool file.
#
#   bench/side_by_side.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR is the build folder (build when not given), ROUNDS the rounds
# (3).  Pin it to two cores to compare figures: taskset -c 2,3 bench/...
# Without gs only the zelphost half runs.
set -eu

zelp=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$zelp/build"}
rounds=${2:-3}
host="$build/bin/zelphost"
[ -x "$host" ] || { echo "no $host: build the tree first (make demo)" >&2; exit 1; }

gs=$(command -v gs || true)
if [ -z "$gs" ]; then
    echo "Ghostscript (gs) is not installed: only the zelphost half runs."
    echo "To compare, install it (Debian or Ubuntu: sudo apt-get install ghostscript)"
    echo "and run this script again."
    echo
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ZELP_MACHINE="$scratch/machine"
printer="ZELP Sample 186"
"$host" machine init "$ZELP_MACHINE" >/dev/null
"$host" printer add "$printer" --driver-dir "$zelp/data/sample" >/dev/null

# The test page in PostScript, drawing what `zelphost print` draws: text in
# several faces, sizes and directions, a frame, dashed and wide lines,
# rectangles, a Bezier shape, a star, clipped boxes and a 64 x 64 image.
write_ps() { # pages file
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

# CPU seconds (user and system) of a command, its output dropped.
cpu() {
    local TIMEFORMAT='%3U %3S'
    { time "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; } 2>"$scratch/time"
    awk '{ printf "%.3f", $1 + $2 }' "$scratch/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results="$scratch/results"
: >"$results"
for pages in 1 10 100; do
    [ -z "$gs" ] || write_ps "$pages" "$scratch/page$pages.ps"
done
for round in $(seq "$rounds"); do
    for mode in vector image; do
        for pages in 1 10 100; do
            if [ "$mode" = image ]; then
                set -- --set zdmImagePrint=1
                device="-sDEVICE=cups -dcupsColorSpace=0 -dcupsBitsPerColor=8"
            else
                set --
                device="-sDEVICE=pxlcolor"
            fi
            z=$(cpu "$host" print "$printer" --pages "$pages" "$@")
            g=-
            if [ -n "$gs" ]; then
                # shellcheck disable=SC2086 # the device options are words
                g=$(cpu "$gs" -q -dNOPAUSE -dBATCH -dSAFER -r600 $device \
                    -sOutputFile="$scratch/gs.out" "$scratch/page$pages.ps")
                rm -f "$scratch/gs.out"
            fi
            echo "$mode $pages $round $z $g" >>"$results"
        done
    done
done

printf '%-7s %6s %12s %12s %22s\n' mode pages "zelphost s" "gs s" "zelphost/gs pages/s"
for mode in vector image; do
    for pages in 1 10 100; do
        rows=$(awk -v m="$mode" -v p="$pages" '$1 == m && $2 == p' "$results")
        z=$(echo "$rows" | awk '{ print $4 }' | median)
        if [ -n "$gs" ]; then
            g=$(echo "$rows" | awk '{ print $5 }' | median)
            r=$(echo "$rows" | awk '$4 > 0 { print $5 / $4 }' | median)
            printf '%-7s %6s %12.3f %12.3f %21.2fx\n' "$mode" "$pages" "$z" "$g" "$r"
        else
            printf '%-7s %6s %12.3f %12s %22s\n' "$mode" "$pages" "$z" - -
        fi
    done
    # CPU per page past the first: the 100-page job less the 1-page job.
    one=$(awk -v m="$mode" '$1 == m && $2 == 1 { print $4 }' "$results" | median)
    hundred=$(awk -v m="$mode" '$1 == m && $2 == 100 { print $4 }' "$results" | median)
    printf '%-7s each page past the first: zelphost %.1f ms' "$mode" \
        "$(echo "$one $hundred" | awk '{ print ($2 - $1) * 1000 / 99 }')"
    if [ -n "$gs" ]; then
        one=$(awk -v m="$mode" '$1 == m && $2 == 1 { print $5 }' "$results" | median)
        hundred=$(awk -v m="$mode" '$1 == m && $2 == 100 { print $5 }' "$results" | median)
        printf ', gs %.1f ms' "$(echo "$one $hundred" | awk '{ print ($2 - $1) * 1000 / 99 }')"
    fi
    echo
done
