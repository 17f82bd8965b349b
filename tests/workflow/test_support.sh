# What the workflow's test scripts share, sourced by each: skipping (exit
# status 77) where a program the test drives is missing, and counting failed
# checks so that one run reports them all.

# require_programs "DEBIAN PACKAGES" PROGRAM...
require_programs() {
  local packages=$1 program
  shift
  for program in "$@"; do
    if ! command -v "$program" >/dev/null 2>&1; then
      echo "SKIPPED: $program is not installed (Debian packages: $packages)"
      exit 77
    fi
  done
}

# require_built NAME PATH: a program of this build, absent where it was not built.
require_built() {
  if [ ! -x "$2" ]; then
    echo "SKIPPED: no $1 program in this build ('$2')"
    exit 77
  fi
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish WORK_DIR SUCCESS_LINE: status 1 naming where the outputs are when a
# check failed, else the line and status 0.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures checks failed; outputs in $1"
    exit 1
  fi
  echo "$2"
  exit 0
}
