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
job=$(sed -n 's/^job \([0-9]*\) spooled.*/\1/p' "$ZELP_MACHINE/print.log" | head -1)
echo "== the job file, decoded"
"$host" job decode "$job"
echo "== the document property sheet, opened as an application opens it, closed with OK"
printf 'ok\n' > "$ZELP_MACHINE/sheet-ok.txt"
"$host" sheet document "ZELP Sample 186" --script "$ZELP_MACHINE/sheet-ok.txt"
echo "== a picture of every page of both samples' sheets and of the dialogs their buttons open"
# pictures MACHINE DIR: every tab of the document and the device sheet of
# both samples, and each dialog a page's button opens, into DIR.
pictures() {
    local machine=$1 dir=$2 printer tag page
    { for page in $(seq 1 12); do echo "select 0x3020 $page"; done; echo cancel; } > "$dir.walk"
    for printer in "ZELP Sample 186" "ZELP Sample 186 C"; do
        tag=mono
        [ "$printer" = "ZELP Sample 186 C" ] && tag=colour
        mkdir -p "$dir/$tag-document" "$dir/$tag-device" "$dir/$tag-dialogs"
        # (the walk asks for more tabs than a sheet has: it ends at the last)
        for sheet in document device; do
            ZELP_MACHINE=$machine "$host" sheet "$sheet" "$printer" --script "$dir.walk" \
                --png "$dir/$tag-$sheet" > "$dir.log" 2>&1 || true
            echo "$tag $sheet sheet: $(grep -c "picture of page" "$dir.log") pages"
        done
        # every button of both sheets pressed in turn (and those of the
        # dialogs they open): a picture of each dialog that opens
        for sheet in document device; do
            ZELP_MACHINE=$machine "$host" sheet "$sheet" "$printer" --every-dialog \
                --png "$dir/$tag-dialogs" > "$dir.log" 2>&1 || true
            echo "$tag $sheet sheet: $(grep -c "^dialog " "$dir.log") dialogs"
        done
        # the dialogs a rule or a module opens, reached by a person's steps
        # (with the printer's authentication on for as long as they play)
        ZELP_MACHINE=$machine "$host" sheet device "$printer" \
            --script scripts/walks/authentication-switch.txt > /dev/null 2>&1 || true
        ZELP_MACHINE=$machine "$host" sheet document "$printer" \
            --script scripts/walks/dialogs-by-steps.txt --png "$dir/$tag-steps" > "$dir.log" 2>&1 || true
        ZELP_MACHINE=$machine "$host" sheet device "$printer" \
            --script scripts/walks/authentication-switch.txt > /dev/null 2>&1 || true
        local stepped=0 picture
        for picture in "$dir/$tag-steps"/dialog-*.png; do
            [ -e "$picture" ] && [ ! -e "$dir/$tag-dialogs/${picture##*/}" ] || continue
            mv "$picture" "$dir/$tag-dialogs/"
            stepped=$((stepped + 1))
        done
        rm -rf "$dir/$tag-steps"
        echo "$tag document sheet: $stepped dialogs by a person's steps"
        echo "$tag: $(ls "$dir/$tag-dialogs" | grep -c '^dialog-') distinct dialogs pictured"
    done
    rm -f "$dir.walk" "$dir.log"
}
pictures "$ZELP_MACHINE" "$ZELP_MACHINE/sheet-pages"
echo "the English pictures are in $ZELP_MACHINE/sheet-pages"
echo "== the same in Japanese: a Japanese machine, the sheets in Japanese"
japanese="$PWD/$build/demo-machine-ja"
rm -rf "$japanese"
"$host" machine init "$japanese" --locale ja-JP > /dev/null
for printer in "ZELP Sample 186" "ZELP Sample 186 C"; do
    folder=data/sample
    [ "$printer" = "ZELP Sample 186 C" ] && folder=data/sample-color
    ZELP_MACHINE=$japanese "$host" printer add "$printer" --driver-dir "$folder" > /dev/null
done
pictures "$japanese" "$japanese/sheet-pages"
echo "the Japanese pictures are in $japanese/sheet-pages"
cat <<EXPLORE
== go on exploring this machine root
    export ZELP_MACHINE="$ZELP_MACHINE"
    $host --help
    $host printer show "ZELP Sample 186"
    $host settings "ZELP Sample 186" dmCopies ZPD_zdmTSE
    $host devmode "ZELP Sample 186" --set dmCopies=5 --set dmPaperSize=A4
    $host description dump "ZELP Sample 186" | less
    $host printer add "Second Sample" --driver-dir data/sample
    $host print "ZELP Sample 186 C" --pages 1
    $host print "ZELP Sample 186" --pages 3 --set dmCopies=2
    $host sheet document "ZELP Sample 186" --script SCRIPT --png DIR
EXPLORE
