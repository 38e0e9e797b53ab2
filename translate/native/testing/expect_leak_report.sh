#!/usr/bin/env bash
# Usage: expect_leak_report.sh PROGRAM FUNCTION...
# Runs PROGRAM (built with LeakSanitizer) and succeeds only when it fails
# with a leak report whose stacks name every FUNCTION.
set -u
program="$1"
shift
report="$("$program" 2>&1)"
rc=$?
missing=""
[ "$rc" -ne 0 ] || missing="a non-zero exit"
grep -q 'ERROR: LeakSanitizer' <<<"$report" || missing="$missing the leak report"
for function in "$@"; do
  grep -Eq "#[0-9]+ .* in .*$function" <<<"$report" || missing="$missing $function"
done
if [ -n "$missing" ]; then
  echo "$program: expected a leak report, missing:$missing" >&2
  echo "$report" >&2
  exit 1
fi
echo "$program: leaks reported as expected ($*)"
