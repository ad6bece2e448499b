#!/usr/bin/env bash
# Runs the host's demonstration on a fresh machine root under the build folder.
set -euo pipefail
build=${1:-build}
host="$build/bin/zelphost"
export ZELP_MACHINE="$PWD/$build/demo-machine"
rm -rf "$ZELP_MACHINE"
echo "== a fresh machine"
"$host" machine init "$ZELP_MACHINE"
"$host" machine show
echo "== the bundled sample printer (driver libraries from this build)"
"$host" printer add "ZELP Sample 186" --driver-dir data/sample
echo "== beside it, the colour multifunction sample with its finisher"
"$host" printer add "ZELP Sample 186 C" --driver-dir data/sample-color
"$host" printer list
"$host" printer show "ZELP Sample 186"
echo "== the sample printer's settings context (first items)"
"$host" settings "ZELP Sample 186" | sed -n 1,24p
echo "== a few items by name, symbol or id"
"$host" settings "ZELP Sample 186" dmOrientation ZPD_zdmOSKind ZPD_PrintPaperOrient 723
echo "== the sample printer's device mode"
"$host" devmode "ZELP Sample 186"
echo "== the sample printer's description, compiled"
"$host" description check data/sample/ZLP186.ZPD
echo "== the sample printer's compiled description (beginning)"
"$host" description dump "ZELP Sample 186" | sed -n 1,30p
echo "== one page of the built-in test document on the sample printer"
"$host" print "ZELP Sample 186" --pages 1 | tee "$ZELP_MACHINE/print.log"
job=$(sed -n 's/^ *\(\/.*\.SPL\)$/\1/p' "$ZELP_MACHINE/print.log" | head -1)
echo "== the job file, decoded"
"$host" job decode "$job"
echo "== the document property sheet, opened as an application opens it, closed with OK"
printf 'ok\n' > "$ZELP_MACHINE/sheet-ok.txt"
"$host" sheet document "ZELP Sample 186" --script "$ZELP_MACHINE/sheet-ok.txt"
echo "== a picture of every page of the document sheet"
pictures="$ZELP_MACHINE/sheet-pages"
mkdir -p "$pictures"
{ for page in 1 2 3 4 5 6 7 8; do echo "select 0x3020 $page"; done; echo cancel; } \
    > "$ZELP_MACHINE/sheet-walk.txt"
"$host" sheet document "ZELP Sample 186" --script "$ZELP_MACHINE/sheet-walk.txt" --png "$pictures" |
    grep "picture of page"
echo "the pictures of the document sheet's pages are in $pictures"
echo "== a Japanese machine: the colour sample's document sheet in Japanese"
japanese="$build/demo-machine-ja"
rm -rf "$japanese"
"$host" machine init "$japanese" --locale ja-JP
ZELP_MACHINE="$japanese" "$host" machine show
ZELP_MACHINE="$japanese" "$host" printer add "ZELP Sample 186 C" --driver-dir data/sample-color
pictures_ja="$japanese/sheet-pages"
mkdir -p "$pictures_ja"
ZELP_MACHINE="$japanese" "$host" sheet document "ZELP Sample 186 C" \
    --script "$ZELP_MACHINE/sheet-walk.txt" --png "$pictures_ja" | grep "picture of page"
echo "the pictures of the Japanese document sheet's pages are in $pictures_ja"
cat <<EXPLORE
== go on exploring this machine root
    export ZELP_MACHINE="$ZELP_MACHINE"
    $host --help
    $host printer show "ZELP Sample 186"
    $host settings "ZELP Sample 186" dmCopies ZPD_zdmTSE
    $host devmode "ZELP Sample 186" --set dmCopies=5 --set dmPaperSize=IDS_PAPERSIZE_43
    $host description dump "ZELP Sample 186" | less
    $host printer add "Second Sample" --driver-dir data/sample
    $host print "ZELP Sample 186 C" --pages 1
    $host print "ZELP Sample 186" --pages 3 --set dmCopies=2
    $host sheet document "ZELP Sample 186" --script SCRIPT --png DIR
EXPLORE
