#!/usr/bin/env bash
# One soak run in the running Wine test environment: the loopback service in the "app"
# scenario (answering 500, as a service that is down), the soak program against it, then
# the report over its samples. Fails when the program's checks fail or a count grows.
#
#   soak.sh MINUTES OUT_DIR     (RAVEK_SOAK_BUILD: the Windows build tree, default build/windows)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
minutes=${1:-2.5}
out=$(mkdir -p "${2:-$root/build/windows/tests/soak/run}" && cd "${2:-$root/build/windows/tests/soak/run}" && pwd)
build=${RAVEK_SOAK_BUILD:-$root/build/windows}
python=${RAVEK_PYTHON:-python3}
port=$(sed -n 's/^RAVEK_TEST_APP_PORT:STRING=//p' "$build/CMakeCache.txt")
rm -f "$out/samples.csv" "$out/soak.png"

# Wine maps the Unix root to drive Z:. The service is given the run's length and some time
# for the start, the first calibration and the close.
limit=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 + 240 }')
RAVEK_SOAK_MINUTES=$minutes RAVEK_SOAK_OUT="Z:$out" \
  "$python" "$root/tests/service_server/service.py" run --key "$build/tests/service/test_only_key" \
  --port "${port:-47419}" --limit "$limit" -- \
  "$root/scripts/wine-run" "$build/tests/soak/soak_win_test.exe" --gtest_brief=1
run=$?
"$python" "$here/soak_report.py" "$out/samples.csv" --png "$out/soak.png"
report=$?
[ $run -eq 0 ] && [ $report -eq 0 ]
