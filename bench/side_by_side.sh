#!/bin/bash
# A built-in document printed by `zelphost print` and its PostScript twin
# by Ghostscript, side by side, in vector mode (against Ghostscript's PCL-XL
# colour device, pxlcolor) and in image-print mode (against its CUPS raster
# device, 8-bit grey) at 600 dpi, in alternating rounds (the test page on
# A4, the dense page on Letter, the sample printer's default paper).  Each writes
# its output to a file, as zelphost writes its job to the spool file; the
# file is removed after each run.
#
#   bench/side_by_side.sh [BUILD_DIR] [ROUNDS] [DOCUMENT]
#
# BUILD_DIR is the build folder (build when not given), ROUNDS the rounds
# (3), DOCUMENT test (the test page, at 1, 10 and 100 pages; the default) or
# dense (the report page, at 1, 100 and 1,000 pages); PAGES="1 100" (a list
# starting with 1) and MODES="vector" (vector, image or both) in the
# environment narrow the runs.  Prints, for each mode and page count, the
# CPU seconds (user and system) of each whole command and its peak memory
# (maximum resident set, from /usr/bin/time -v), medians of the rounds; the
# ratio of pages per second, zelphost over Ghostscript (the median of each
# round's ratio); and the CPU time of each page past the first (the job of
# N pages less the job of 1 page, over N - 1) with its ratio.  Pin it to two
# cores to compare figures: taskset -c 6,7 bench/side_by_side.sh build 3 dense
#
# Ghostscript is used for measuring only.  Without gs only the zelphost
# half runs; to compare, install it (Debian or Ubuntu: sudo apt-get install
# ghostscript; the figures in docs/speed.md were taken with Debian's 10.0).
# An image-print page is about 33 MB in either program's file: 1,000 pages
# need about 35 GB free in the scratch folder (TMPDIR).
set -eu

zelp=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$zelp/build"}
rounds=${2:-3}
document=${3:-test}
host="$build/bin/zelphost"
[ -x "$host" ] || { echo "no $host: build the tree first (make demo)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (Debian or Ubuntu: apt-get install time)" >&2; exit 1; }
case "$document" in
test) pages_list=${PAGES:-"1 10 100"} ;;
dense) pages_list=${PAGES:-"1 100 1000"} ;;
*) echo "DOCUMENT is test or dense, not '$document'" >&2; exit 2 ;;
esac
modes=${MODES:-"vector image"}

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

# CPU seconds (user and system) and peak memory in KiB of a command, its
# output kept in $scratch/out.
measure() {
    /usr/bin/time -v -o "$scratch/time" "$@" >"$scratch/out" 2>&1 || {
        echo "failed: $*" >&2
        tail -5 "$scratch/out" >&2
        exit 1
    }
    awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 }
        /Maximum resident set size/ { m = $2 } END { printf "%.3f %d", u + s, m }' "$scratch/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results="$scratch/results"
: >"$results"
if [ -n "$gs" ]; then
    [ "$document" = test ] || write_photo_hex "$scratch/photo.hex"
    for pages in $pages_list; do
        if [ "$document" = test ]; then
            write_test_ps "$pages" "$scratch/page$pages.ps"
        else
            write_dense_ps "$pages" "$scratch/page$pages.ps" "$scratch/photo.hex"
        fi
    done
fi
for round in $(seq "$rounds"); do
    for mode in $modes; do
        for pages in $pages_list; do
            if [ "$mode" = image ]; then
                set -- --set zdmImagePrint=1
                device="-sDEVICE=cups -dcupsColorSpace=0 -dcupsBitsPerColor=8"
            else
                set --
                device="-sDEVICE=pxlcolor"
            fi
            z=$(measure "$host" print "$printer" --document "$document" --pages "$pages" "$@")
            # The job's spool file goes once it is measured.
            rm -f "$(awk '/^job file:/ { getline; print $1 }' "$scratch/out")"
            g="- -"
            if [ -n "$gs" ]; then
                # shellcheck disable=SC2086 # the device options are words
                g=$(measure "$gs" -q -dNOPAUSE -dBATCH -dSAFER -r600 $device \
                    -sOutputFile="$scratch/gs.out" "$scratch/page$pages.ps")
                rm -f "$scratch/gs.out"
            fi
            echo "$mode $pages $round $z $g" >>"$results"
        done
    done
done

# Columns of a result row: mode pages round zelphost-s zelphost-KiB gs-s gs-KiB.
field() { # mode pages column
    awk -v m="$1" -v p="$2" -v c="$3" '$1 == m && $2 == p { print $c }' "$results" | median
}
echo "document $document, $rounds round(s), medians"
printf '%-7s %6s %11s %11s %13s %11s %11s\n' mode pages "zelphost s" "gs s" \
    "zelphost/gs" "zelphost MB" "gs MB"
for mode in $modes; do
    for pages in $pages_list; do
        z=$(field "$mode" "$pages" 4)
        zm=$(field "$mode" "$pages" 5)
        if [ -n "$gs" ]; then
            g=$(field "$mode" "$pages" 6)
            gm=$(field "$mode" "$pages" 7)
            r=$(awk -v m="$mode" -v p="$pages" '$1 == m && $2 == p && $4 > 0 { print $6 / $4 }' \
                "$results" | median)
            printf '%-7s %6s %11.3f %11.3f %12.2fx %11.1f %11.1f\n' "$mode" "$pages" "$z" "$g" \
                "$r" "$(echo "$zm" | awk '{ print $1 / 1024 }')" \
                "$(echo "$gm" | awk '{ print $1 / 1024 }')"
        else
            printf '%-7s %6s %11.3f %11s %13s %11.1f %11s\n' "$mode" "$pages" "$z" - - \
                "$(echo "$zm" | awk '{ print $1 / 1024 }')" -
        fi
    done
    # CPU per page past the first: the job of N pages less the job of 1
    # page, over N - 1; the ratio is Ghostscript's over zelphost's.
    for pages in $pages_list; do
        [ "$pages" -gt 1 ] || continue
        one=$(field "$mode" 1 4)
        many=$(field "$mode" "$pages" 4)
        zp=$(echo "$one $many $pages" | awk '{ print ($2 - $1) * 1000 / ($3 - 1) }')
        printf '%-7s each page past the first (%s pages): zelphost %.2f ms' "$mode" "$pages" "$zp"
        if [ -n "$gs" ]; then
            one=$(field "$mode" 1 6)
            many=$(field "$mode" "$pages" 6)
            gp=$(echo "$one $many $pages" | awk '{ print ($2 - $1) * 1000 / ($3 - 1) }')
            printf ', gs %.2f ms, gs / zelphost %.2fx' "$gp" \
                "$(echo "$gp $zp" | awk '{ print ($2 > 0 ? $1 / $2 : 0) }')"
        fi
        echo
    done
done
