# run_helpers.sh: what the whole-run benchmarks share, sourced with $root set to the checkout:
# timing a command, configurations, the table files of a build, and one timed run in a scratch folder.

seconds() {  # "wall user system" seconds and peak resident KiB of "$@", run in the current folder
  local times; times=$(mktemp)
  /usr/bin/time -o "$times" -f '%e %U %S %M' "$@" >/dev/null 2>&1
  cat "$times"; rm -f "$times"
}

interval_config() {  # group minimal maximum
  printf 'threads=2\ngroup=%s\ncheckpoint=1\nshow=0\nminimal=%s\nmaximum=%s\n' "$1" "$2" "$3"
}

default_config() {  # group: the default interval, the 4096 numbers below 2^64
  interval_config "$1" 18446744073709547520 18446744073709551615
}

table_for() {
  case "$1" in calvor|calvor_f) echo prime32.dat ;; calvorh|calvorh_f) echo prim32h.dat ;; *) echo "" ;; esac
}

prepare_tables() {  # build: makes sure table-data holds both files, timing their first build
  local build=$1 data="$root/$1/table-data"
  mkdir -p "$data"
  for pair in "calvor prime32.dat" "calvorh prim32h.dat"; do
    set -- $pair
    if [ ! -f "$data/$2" ]; then
      local work; work=$(mktemp -d)
      printf 'threads=2\nshow=0\nminimal=3\nmaximum=3\n' > "$work/t.ini"
      local s; s=$(cd "$work" && seconds "$root/$build/home/bin/$1" -f t.ini)
      echo "table job $2 ($build): ${s%% *} s"
      mv "$work/$2" "$data/$2"
      # its digest too, so that no timed run pays for writing one
      [ ! -f "$work/$2.digest" ] || mv "$work/$2.digest" "$data/$2.digest"
      rm -rf "$work"
    fi
  done
}

run_config() {  # build calculator configuration-text -> "wall user system" seconds, peak resident KiB
  local build=$1 calc=$2 work table
  work=$(mktemp -d)
  printf '%s\n' "$3" > "$work/b.ini"
  table=$(table_for "$calc")
  if [ -n "$table" ]; then
    ln -s "$root/$build/table-data/$table" "$work/$table"
    # The targets are for a table already in the page cache; this machine drops idle file pages.
    cat "$work/$table" > /dev/null
  fi
  (cd "$work" && seconds "$root/$build/home/bin/$calc" -f b.ini)
  rm -rf "$work"
}
