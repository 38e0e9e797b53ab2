# Shared by the JVM test scripts (sourced). They set `java`, `jar`,
# `libdir` and `work` (the VMs' standard error goes to $work/stderr) and
# `fail=0` before using these.

# check_translation <source> <target> <dictionary dir> <input lines> <expected lines>
#                   [more translator options]:
# runs the command-line translator over the input and compares its output.
check_translation() {
  local got
  got="$(printf '%s\n' "$4" | "$java" -Djava.library.path="$libdir" -jar "$jar" \
    --source "$1" --target "$2" --dict-dir "$3" --cache-dir "$work/cache" "${@:6}" \
    2>> "$work/stderr")" \
    || { echo "FAIL: translator exit status $? for $3"; fail=1; }
  if [[ "$got" != "$5" ]]; then
    echo "FAIL ($3):"; echo "  want: ${5//$'\n'/ | }"; echo "  got:  ${got//$'\n'/ | }"; fail=1
  fi
}

# finish_jvm_test <VM exit status> <name>: fails on a sanitizer report in
# $work/stderr, a non-zero status or an earlier failure (printing the
# standard error), else prints "<name> passed".
finish_jvm_test() {
  if grep -q 'ERROR: AddressSanitizer\|runtime error:\|WARNING: ThreadSanitizer' "$work/stderr"; then
    echo "FAIL sanitizer report"; fail=1
  fi
  if [[ "$1" -ne 0 || $fail -ne 0 ]]; then
    echo "--- standard error ---"; cat "$work/stderr"
    exit 1
  fi
  echo "$2 passed"
}
