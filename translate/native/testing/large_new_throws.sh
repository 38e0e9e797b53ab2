# Sourced by shell tests.
# with_large_new_throws <library> <bytes> <command...>: runs the command with
# the built large_new_throws library preloaded, so that every C++ allocation
# of that many bytes or more fails (a Java VM's own allocations are not C++).
with_large_new_throws() {
  local library="$1" bytes="$2"
  shift 2
  LD_PRELOAD="$library${LD_PRELOAD:+ $LD_PRELOAD}" LV_THROW_NEW_FROM_BYTES="$bytes" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
}
