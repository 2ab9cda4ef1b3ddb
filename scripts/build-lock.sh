# Sourced by scripts/play.sh and scripts/test.sh: one configure and build
# at a time in a build folder. A second one waits for the first, saying so
# in one line; the lock goes with the process that holds it, however it
# ends.
#
#   lock_build <build folder>   (before its configure)
#   unlock_build                (after its build)

lock_build() {
  mkdir -p -- "$1"
  exec {VX_BUILD_LOCK}>"$1/.build-lock"
  if ! flock -n "$VX_BUILD_LOCK"; then
    echo "$(basename -- "$0"): waiting for the build running in $1 (another play.sh or test.sh) to finish" >&2
    flock "$VX_BUILD_LOCK"
  fi
}

unlock_build() {
  flock -u "$VX_BUILD_LOCK"
  exec {VX_BUILD_LOCK}>&-
}
