#!/bin/sh
# Compiles the help pages Files/Help/Help_*.html into compiled help
# (Help_*.chm beside them) with chmcmd from Free Pascal (Debian package
# fp-utils). Run it by hand after changing a page and commit the .chm files:
# the build itself never needs chmcmd.
#
#   tools/make_help.sh            all pages
#   tools/make_help.sh En         only Help_En
#
# Each .chm holds one page, index.html, with a table of contents made from
# the page's <h2 id="..."> headings. When extract_chmLib (Debian package
# libchm-bin) is there, every file is unpacked again and compared with its
# page.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
help="$here/Files/Help"
command -v chmcmd >/dev/null || { echo "chmcmd is missing: apt-get install fp-utils" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# language code and title of each help file
lcid() { case "$1" in Ру) echo "0x419 Russian" ;; Ук) echo "0x422 Ukrainian" ;; Бе) echo "0x423 Belarusian" ;; *) echo "0x409 English (United States)" ;; esac; }
title() { sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$1" | head -n 1; }

# <h2 id="x">Text</h2> -> a contents entry
contents() {
    echo '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">'
    echo '<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"></head><body>'
    echo '<object type="text/site properties"><param name="ImageType" value="Folder"></object><ul>'
    sed -n 's:.*<h2 id="\([^"]*\)">\(.*\)</h2>.*:\1\t\2:p' "$1" | sed 's:<[^>]*>::g' |
        while IFS="$(printf '\t')" read -r id text; do
            printf '<li><object type="text/sitemap"><param name="Name" value="%s"><param name="Local" value="index.html#%s"></object>\n' "$text" "$id"
        done
    echo '</ul></body></html>'
}

build() {
    page="$1"; name=$(basename "$page" .html); two=${name#Help_}
    dir="$work/$name"; mkdir -p "$dir"
    cp "$page" "$dir/index.html"
    contents "$page" > "$dir/contents.hhc"
    t=$(title "$page")
    cat > "$dir/$name.hhp" <<HHP
[OPTIONS]
Compatibility=1.1 or later
Compiled file=$name.chm
Contents file=contents.hhc
Default topic=index.html
Default Window=main
Display compile progress=No
Full-text search=Yes
Language=$(lcid "$two")
Title=$t

[WINDOWS]
main="$t","contents.hhc",,"index.html","index.html",,,,,0x63520,,0x387e,,,,,,,,0

[FILES]
index.html
HHP
    (cd "$dir" && chmcmd --no-html-scan "$name.hhp" > build.log 2>&1) || { cat "$dir/build.log" >&2; exit 1; }
    if grep -qi "error" "$dir/build.log"; then cat "$dir/build.log" >&2; exit 1; fi
    [ -s "$dir/$name.chm" ] || { echo "$name.chm was not written" >&2; exit 1; }
    if command -v extract_chmLib >/dev/null; then
        extract_chmLib "$dir/$name.chm" "$dir/check" > /dev/null
        cmp "$dir/check/index.html" "$page" || { echo "$name.chm does not hold the page" >&2; exit 1; }
        cmp "$dir/check/contents.hhc" "$dir/contents.hhc" || { echo "$name.chm lost its contents" >&2; exit 1; }
    fi
    cp "$dir/$name.chm" "$help/$name.chm"
    echo "$help/$name.chm"
}

if [ $# -gt 0 ]; then
    for two in "$@"; do build "$help/Help_$two.html"; done
else
    for page in "$help"/Help_*.html; do build "$page"; done
fi
