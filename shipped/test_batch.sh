#!/bin/sh
# Vorpane comprehensive test: runs several calculators one after another on the default interval,
# each with its own preset. Each run resumes from its break point if an earlier one was cut off.
# Started by the launcher from bin/; started by hand, it moves to its own folder first.
cd "$(dirname "$0")" || exit 1

for run in "calvorl test2.ini" "calvorh_f test1.ini" "calvor test3.ini"; do
    set -- $run
    if [ -x "./$1" ]; then
        echo "==== $1 -f $2"
        "./$1" -f "$2" || echo "==== $1 ended with status $?"
    else
        echo "==== $1 is not built; skipped"
    fi
done
