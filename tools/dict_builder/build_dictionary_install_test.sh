#!/usr/bin/env bash
# The builder's install into its output directory: every step of it failing
# or killed (strace's fault injection, so the builder has no test hook),
# SIGINT, SIGTERM and SIGHUP (before and after the install committed),
# names that cannot be replaced (immutable files, a directory), a lock file
# that is no regular file, and two builds into one directory. Two builds
# of German to English from different tables give the file sets A and B.
# After every case the directory holds exactly A's or B's files, a build
# that exits non-zero leaves it byte for byte as before, and no working
# folder is left once the build or the next one ended.
#   build_dictionary_install_test.sh <build_dictionary> <testdata dir>
set -uo pipefail
builder="$1" data="$2"
if ! strace -f -o /dev/null true 2> /dev/null; then
  echo "SKIP: strace cannot trace processes here"
  exit 77
fi
# LeakSanitizer cannot run under ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work="$(mktemp -d /tmp/build_dictionary_install_test.XXXXXX)"
# Every file made immutable is listed first and freed on any exit.
trap 'xargs -r -d "\n" chattr -i -- < "$work/immutable.list" 2> /dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
: > "$work/immutable.list"
grep -v $'^das\t' "$data/de_en_table.tsv" > "$work/table_b.tsv"
files=(merged_dict_de_en_25_both.bin merged_dict_de_en_25_from_de.bin
       merged_dict_de_en_25_update.bin)
fail=0
failed() { echo "FAIL $*"; fail=1; }

# build a|b DIR [CALL:ACTION]: builds A or B into DIR, under strace with
# that fault injected when given ($DIR.pid then holds the builder's id;
# $signals, when set, is env's option for the signals the builder starts
# with; $only_path, when set, limits the injection to calls on that path;
# $limit, when set, is the seconds after which timeout ends the build).
build() {
  local table="$data/de_en_table.tsv" dir="$2" inject="${3:-}"
  [[ "$1" == b ]] && table="$work/table_b.tsv"
  local -a command=("$builder" --source=de --target=en --phrases="$table"
                    --target-text="$data/de_en_text.txt" --output-dir="$dir")
  local -a prefix=()
  [[ -n "${limit:-}" ]] && prefix=(timeout "$limit")
  if [[ -n "$inject" ]]; then
    # Stopping at the traced call only is much faster, but then strace
    # cannot send a signal. A shell's background job starts with SIGINT
    # ignored: the signal cases need it as a terminal gives it.
    local filter=--seccomp-bpf
    [[ "$inject" == *:signal=* ]] && filter=--quiet
    command=(strace -f "$filter" ${only_path:+-P "$only_path"} -o /dev/null
             -e trace="${inject%%:*}" -e inject="$inject"
             sh -c 'echo $$ > "$0"; exec "$@"' "$dir.pid"
             env "${signals:---default-signal=INT,TERM,HUP}" "${command[@]}")
  fi
  "${prefix[@]}" "${command[@]}" 2>> "$dir.stderr"
}

# a, b, none (no dictionary file) or mixed.
state() {
  local set f
  for set in a b; do
    for f in "${files[@]}"; do cmp -s "$1/$f" "$work/$set/$f" || continue 2; done
    echo "$set"
    return
  done
  for f in "${files[@]}"; do [[ -e "$1/$f" ]] && { echo mixed; return; }; done
  echo none
}
leftover() { found "$1/.build_dictionary-*"; }
# A fresh directory holding A's files.
fresh_a() { mkdir "$1" && cp "${files[@]/#/$work/a/}" "$1"; }
# Runs the command given until it succeeds, for at most 60 s.
await() {
  local i
  for ((i = 0; i < 600; ++i)); do "$@" && return 0; sleep 0.1; done
  echo "FAIL gave up waiting for: $*"
  return 1
}
found() { compgen -G "$1" > /dev/null; }

mkdir "$work/a" "$work/b"
build a "$work/a" && build b "$work/b" || { cat "$work"/*.stderr; exit 1; }
[[ "$(state "$work/a")" == a && "$(state "$work/b")" == b ]] || failed "A and B do not differ"

# The install's steps, as "call ordinal" of the builder's own calls.
fresh_a "$work/trace"
strace -f -o "$work/trace.txt" -e trace=mkdir,link,rename,fsync "$builder" --source=de \
  --target=en --phrases="$work/table_b.tsv" --target-text="$data/de_en_text.txt" \
  --output-dir="$work/trace" 2> /dev/null || failed "traced build"
mapfile -t steps < <(awk '
  $2 ~ /^</ || $2 ~ /^(\+\+\+|---)/ { next }
  { call = $2; sub(/\(.*/, "", call); n = ++count[$1, call] }
  !main && call == "mkdir" && /undo\.tmp/ { main = $1; print "mkdir " n " undo" }
  main && $1 == main && call != "mkdir" {
    what = /\/\.build_dictionary-[^\/"]*\/merged_dict[^\/"]*", "[^"]*\/merged_dict/ ? " file" : ""
    print call " " n what
  }' "$work/trace.txt")
renames=$(printf '%s\n' "${steps[@]}" | grep -c ' file$')
if ((${#steps[@]} < 10 || renames != 3)) || [[ "${steps[0]}" != *undo ]]; then
  echo "FAIL install steps not found in the trace:"
  grep -v -e '^[0-9]* fsync' "$work/trace.txt"
  exit 1
fi
undo_mkdir="${steps[0]#mkdir }"
undo_mkdir="${undo_mkdir% undo}"
last_step=$((${#steps[@]} - 1))

# Each step failing (the build exits 1 and leaves A's files, except that a
# failed link keeps a copy and the last flush comes after the install
# stood) and killed (the next build, failing at its own first install step,
# puts A's files back unless the install stood).
run_step() {
  local i="$1" call ordinal status expected dir
  read -r call ordinal _ <<< "${steps[$i]}"
  dir="$work/error_$i"
  fresh_a "$dir"
  status=0
  build b "$dir" "$call:error=EIO:when=$ordinal" || status=$?
  expected=1
  [[ "$call" == link || "$i" == "$last_step" ]] && expected=0
  local got; got="$(state "$dir")"
  if [[ "$status" != "$expected" || "$got" != "$([[ $expected == 0 ]] && echo b || echo a)" ]] ||
      leftover "$dir"; then
    echo "FAIL ${steps[$i]} failing: status $status, files $got"; tail -2 "$dir.stderr"
  fi
  dir="$work/kill_$i"
  fresh_a "$dir"
  status=0
  build b "$dir" "$call:signal=SIGKILL:when=$ordinal" 2> /dev/null || status=$?
  [[ "$status" == 137 ]] || echo "FAIL ${steps[$i]} killed: status $status"
  status=0
  build a "$dir" "mkdir:error=EACCES:when=$undo_mkdir" || status=$?
  got="$(state "$dir")"
  if [[ "$status" != 1 || "$got" != "$([[ $i == "$last_step" ]] && echo b || echo a)" ]] ||
      leftover "$dir"; then
    echo "FAIL ${steps[$i]} killed, next build: status $status, files $got"; tail -2 "$dir.stderr"
  fi
}
for i in "${!steps[@]}"; do
  run_step "$i" > "$work/step_$i.out" &
  (($(jobs -rp | wc -l) >= 3)) && wait -n
done
wait
cat "$work"/step_*.out
grep -q FAIL "$work"/step_*.out && fail=1

# Without old files: a failed install removes the new ones, and so does the
# next build after a kill.
first_rename=$(printf '%s\n' "${steps[@]}" | grep -m1 ' file$' | cut -d' ' -f2)
mkdir "$work/empty_error" "$work/empty_kill"
status=0
build b "$work/empty_error" "rename:error=EACCES:when=$((first_rename + 2))" ||
  status=$?
[[ "$status" == 1 && "$(state "$work/empty_error")" == none ]] ||
  failed "empty directory, third rename failing: status $status"
build b "$work/empty_kill" "rename:signal=SIGKILL:when=$((first_rename + 2))" \
  2> /dev/null
build a "$work/empty_kill" "mkdir:error=EACCES:when=$undo_mkdir"
[[ "$(state "$work/empty_kill")" == none ]] && ! leftover "$work/empty_kill" ||
  failed "empty directory, killed at the third rename, next build"

# A directory in the place of the third file: nothing is replaced.
dir="$work/directory"
fresh_a "$dir"
rm "$dir/${files[2]}"
mkdir -p "$dir/${files[2]}/inside"
status=0
build b "$dir" || status=$?
[[ "$status" == 1 ]] && cmp -s "$dir/${files[0]}" "$work/a/${files[0]}" &&
  cmp -s "$dir/${files[1]}" "$work/a/${files[1]}" && [[ -d "$dir/${files[2]}/inside" ]] &&
  grep -q "cannot replace $dir/${files[2]}: it is a directory" "$dir.stderr" &&
  ! leftover "$dir" || failed "a directory in the place of ${files[2]}: status $status"

# Cases that mostly wait, six at a time; each prints FAIL lines of its own.
spawned=0
spawn() {
  ((++spawned))
  "$@" > "$work/case_$spawned.out" 2>&1 &
  (($(jobs -rp | wc -l) >= 6)) && wait -n
}
# The three files are A's and no working folder is left.
untouched() { [[ "$(state "$1")" == a ]] && ! leftover "$1"; }

# A name that cannot be replaced is found before any file is: each of the
# three files immutable in turn (also where the file system cannot trade
# two names and the builder reads the file's flags instead) ends the build
# with one line naming the file and the fix; where the names can be traded
# nothing is refused.
immutable_case() {
  local i="$1" inject="${2:-}" dir="$work/immutable_$1${2:+_no_exchange}" path status=0
  fresh_a "$dir"
  path="$dir/${files[$i]}"
  echo "$path" >> "$work/immutable.list"
  chattr +i "$path"
  build b "$dir" "$inject" || status=$?
  chattr -i "$path"
  [[ "$status" == 1 ]] && untouched "$dir" && grep -qF "cannot replace $path: Operation not \
permitted (it is immutable: run \`chattr -i $path\` as root, then build again)" "$dir.stderr" ||
    { echo "FAIL immutable ${files[$i]} $inject: status $status"; tail -1 "$dir.stderr"; }
}
no_exchange_case() {
  local dir="$work/no_exchange" status=0
  fresh_a "$dir"
  build b "$dir" renameat2:error=EINVAL || status=$?
  [[ "$status" == 0 && "$(state "$dir")" == b ]] && ! leftover "$dir" ||
    echo "FAIL no exchange of names, nothing immutable: status $status"
}
# The lock file is a named pipe or a symbolic link, from the start (refused
# before the long work, in one line) or made while the builder is held at
# opening it.
lock_case() {
  local kind="$1" when="$2" dir="$work/lock_$1_$2" status=0
  local lock="$dir/.build_dictionary.lock" elsewhere="$work/elsewhere_$1_$2"
  local -a make=(mkfifo "$lock")
  local reason="is a named pipe, not a regular file"
  if [[ "$kind" == symlink ]]; then
    make=(ln -s "$elsewhere" "$lock")
    reason="is a symbolic link, not a regular file"
  fi
  fresh_a "$dir"
  if [[ "$when" == before ]]; then
    "${make[@]}"
    limit=60 build b "$dir" || status=$?
    [[ "$(wc -l < "$dir.stderr")" == 1 ]] || echo "FAIL lock file $kind $when: not one line"
  else
    limit=60 only_path="$lock" build b "$dir" openat:delay_enter=2s:when=1 &
    await grep -qs "language model order" "$dir.stderr" && "${make[@]}"
    wait $! || status=$?
    # A builder that hangs on the pipe is ended here.
    [[ "$status" == 124 ]] && kill -s KILL "$(cat "$dir.pid")" 2> /dev/null
  fi
  [[ "$status" == 1 && ! -e "$elsewhere" ]] && untouched "$dir" &&
    tail -1 "$dir.stderr" | grep -qF "the lock file $lock (--output-dir) $reason: remove it" ||
    { echo "FAIL lock file $kind $when: status $status"; tail -1 "$dir.stderr"; }
}
# A termination signal after the install committed (right after its "undo"
# became "done", or while it removes its working folder): the build
# finishes and exits 0 with B's files.
committed_case() {
  local signal="$1" inject="$2" dir="$work/committed_$1" status=0
  fresh_a "$dir"
  build b "$dir" "$inject" 2> /dev/null &
  if [[ "$inject" == rename:* ]]; then
    await found "$dir/.build_dictionary-*/done"
  else
    await grep -qs "wrote $dir" "$dir.stderr"
  fi && kill -s "$signal" "$(cat "$dir.pid")"
  wait $! || status=$?
  [[ "$status" == 0 && "$(state "$dir")" == b ]] && ! leftover "$dir" ||
    { echo "FAIL SIG$signal after the commit: status $status"; tail -1 "$dir.stderr"; }
}
# A rename failing after one was made, and putting back the first file
# failing too: the second is still put back, and the next build puts back
# the first.
put_back_case() {
  local dir="$work/put_back" status=0
  fresh_a "$dir"
  build b "$dir" "rename:error=EIO:when=$((first_rename + 2))..$((first_rename + 3))" ||
    status=$?
  [[ "$status" == 1 ]] && cmp -s "$dir/${files[0]}" "$work/b/${files[0]}" &&
    cmp -s "$dir/${files[1]}" "$work/a/${files[1]}" &&
    cmp -s "$dir/${files[2]}" "$work/a/${files[2]}" &&
    grep -q "putting the old files back failed too" "$dir.stderr" ||
    { echo "FAIL a failed put-back: status $status"; tail -1 "$dir.stderr"; }
  status=0
  build a "$dir" "mkdir:error=EACCES:when=$undo_mkdir" || status=$?
  [[ "$status" == 1 ]] && untouched "$dir" ||
    echo "FAIL a failed put-back, next build: status $status"
}
done_rename=$(printf '%s\n' "${steps[@]}" | awk '$1 == "rename" { n = $2 } END { print n }')

spawn committed_case TERM "rename:delay_exit=2s:when=$done_rename"
spawn committed_case INT rmdir:delay_enter=2s:when=1
for kind in fifo symlink; do spawn lock_case "$kind" during; done
: > "$work/probe"
echo "$work/probe" >> "$work/immutable.list"
if chattr +i "$work/probe" 2> /dev/null && chattr -i "$work/probe"; then
  for i in 0 1 2; do spawn immutable_case "$i"; done
  spawn immutable_case 1 renameat2:error=EINVAL
else
  echo "SKIP immutable files: chattr +i is refused here (it needs root and a file system" \
    "with the flag, such as ext4)"
fi
spawn no_exchange_case
spawn put_back_case
for kind in fifo symlink; do spawn lock_case "$kind" before; done
wait
cat "$work"/case_*.out
grep -q FAIL "$work"/case_*.out && fail=1

# SIGINT, SIGTERM and SIGHUP while the build checks its files in the working
# folder end it by the signal and remove the folder; SIGTERM between two of
# the install's renames puts A's files back.
for signal in INT TERM HUP; do
  dir="$work/signal_$signal"
  fresh_a "$dir"
  build b "$dir" mkdir:delay_enter=3s:when=2 2> /dev/null &
  await found "$dir/.build_dictionary-*/${files[2]}" && kill -s "$signal" "$(cat "$dir.pid")"
  status=0
  wait $! || status=$?
  [[ "$status" == $((128 + $(kill -l "$signal"))) && "$(state "$dir")" == a ]] &&
    ! leftover "$dir" || failed "SIG$signal while loading: status $status"
done
# A signal the builder was started with ignored (nohup) stays ignored.
dir="$work/signal_ignored"
fresh_a "$dir"
signals=--ignore-signal=HUP build b "$dir" mkdir:delay_enter=3s:when=2 &
await found "$dir/.build_dictionary-*/${files[2]}" && kill -s HUP "$(cat "$dir.pid")"
status=0
wait $! || status=$?
[[ "$status" == 0 && "$(state "$dir")" == b ]] && ! leftover "$dir" ||
  failed "ignored SIGHUP: status $status"
dir="$work/signal_install"
fresh_a "$dir"
build b "$dir" "rename:delay_enter=2s:when=$((first_rename + 1))" 2> /dev/null &
await cmp -s "$dir/${files[0]}" "$work/b/${files[0]}" && kill -s TERM "$(cat "$dir.pid")"
status=0
wait $! || status=$?
[[ "$status" != 0 && "$(state "$dir")" == a ]] && ! leftover "$dir" ||
  failed "SIGTERM between renames: status $status, files $(state "$dir")"

# A second build waits for the lock: it says so, and touches nothing until
# the first one is done.
dir="$work/lock"
fresh_a "$dir"
exec 9> "$dir/.build_dictionary.lock"
flock 9
build b "$dir" 9>&- &
await grep -qs "waiting for another build into $dir to finish" "$dir.stderr"
[[ "$(state "$dir")" == a ]] && ! leftover "$dir" || failed "a waiting build changed $dir"
exec 9>&-
status=0
wait $! || status=$?
[[ "$status" == 0 && "$(state "$dir")" == b ]] || failed "the waiting build: status $status"

# Two builds into one directory, the first held up between its renames:
# the second replaces all of the first's files.
dir="$work/two"
mkdir "$dir"
build b "$dir" "rename:delay_enter=3s:when=$((first_rename + 1))" &
first=$!
await found "$dir/${files[0]}"
status=0
build a "$dir" || status=$?
wait "$first" || status=$?
[[ "$status" == 0 && "$(state "$dir")" == a ]] && ! leftover "$dir" ||
  failed "two builds: status $status, files $(state "$dir")"

if ((fail)); then
  echo "build_dictionary install test FAILED"
  exit 1
fi
echo "build_dictionary install test passed (${#steps[@]} install steps)"
