#!/usr/bin/env bash
# scripts/run and the tests never share a Wine prefix, a display or a data folder: a test
# run wipes and rewrites its prefix's settings, which must not be the ones the user's own
# runs keep. Checked for the default environment and for the variables a developer or a
# parallel checkout sets.
set -euo pipefail
root=$1
fail=0

# What the Wine environment is, sourced as scripts/test (user=0) or scripts/run (user=1)
# source it, in a clean subshell with the given variables.
env_of() {
  local user=$1
  shift
  (
    unset RAVEK_WINE_DIR RAVEK_WINEPREFIX RAVEK_DISPLAY_NUM RAVEK_DISPLAY RAVEK_DATA_DIR RAVEK_WINE_USER
    for kv in "$@"; do export "${kv?}"; done
    [ "$user" = 1 ] && export RAVEK_WINE_USER=1
    . "$root/scripts/wine-env"
    printf '%s %s %s\n' "$WINEPREFIX" "$DISPLAY" "${RAVEK_DATA_DIR:-none}"
  )
}

check() {
  local what=$1
  shift
  read -r test_prefix test_display _ < <(env_of 0 "$@")
  read -r run_prefix run_display run_data < <(env_of 1 "$@")
  case "$run_prefix/" in "$test_prefix"/*) echo "FAIL ($what): scripts/run would use the tests' prefix $test_prefix"; fail=1 ;; esac
  case "$test_prefix/" in "$run_prefix"/*) echo "FAIL ($what): the tests would use the user's prefix $run_prefix"; fail=1 ;; esac
  [ "$run_display" != "$test_display" ] || { echo "FAIL ($what): one virtual display $run_display for both"; fail=1; }
  [ "$run_data" = none ] || { echo "FAIL ($what): scripts/run keeps a forced data folder $run_data"; fail=1; }
  echo "$what: tests $test_prefix on $test_display, scripts/run $run_prefix on $run_display"
}

check "defaults" HOME=/home/someone
check "own cache folder" HOME=/home/someone XDG_CACHE_HOME=/var/cache/dev
check "a checkout's own prefix and display" RAVEK_WINE_DIR=/tmp/ravek-wine-x RAVEK_DISPLAY_NUM=92
check "a data folder left in the shell" RAVEK_DATA_DIR=/tmp/forced
check "a test prefix forced" RAVEK_WINEPREFIX=/tmp/scratch-prefix

# scripts/run asks for the user's environment before it starts anything, and scripts/test
# and scripts/soak drop that request.
grep -q '^export RAVEK_WINE_USER=1$' "$root/scripts/run" || { echo "FAIL: scripts/run does not ask for its own prefix"; fail=1; }
for script in test soak; do
  grep -q '^unset RAVEK_WINE_USER$' "$root/scripts/$script" || { echo "FAIL: scripts/$script may inherit the user's prefix"; fail=1; }
done
exit $fail
