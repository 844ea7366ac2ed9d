#!/usr/bin/env bash
# The manual pages: mandoc's lint reports nothing at all (style level
# included), each page has the sections a user looks for, and its footer
# names the package it comes in and the version (the .TH line's source).
#   man_lint.sh "PACKAGE VERSION" PAGE...
set -uo pipefail
source_field=$1
shift
command -v mandoc >/dev/null || { echo "SKIP: mandoc is not installed"; exit 77; }
failures=0
for page in "$@"; do
    said=$(mandoc -T lint -W style "$page" 2>&1)
    if [ -n "$said" ]; then
        echo "FAIL: mandoc -T lint $page:"
        echo "$said"
        failures=$((failures + 1))
    fi
    name=$(basename "$page" .1)
    th=$(grep -m1 '^\.TH ' "$page")
    [[ $th == *" \"$source_field\" "* ]] || { echo "FAIL: $name(1)'s footer is not \"$source_field\": $th"; failures=$((failures + 1)); }
    text=$(mandoc -T utf8 "$page" 2>&1 | col -b)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -qx "$section" <<<"$text" || { echo "FAIL: $name(1) has no $section section"; failures=$((failures + 1)); }
    done
    for option in --help --version; do
        grep -qF -- "$option" <<<"$text" || { echo "FAIL: $name(1) does not say $option"; failures=$((failures + 1)); }
    done
done
[ $failures = 0 ] && echo "PASS ($# pages)"
[ $failures = 0 ]
