// Runs one step of a benchmark in a forked child of the benchmark program
// and hands the step's result back through a pipe: what the step costs in
// a fresh process (touching fresh pages, building what is built once per
// process), with the child's own peak memory. The result type must be
// trivially copyable; the step runs only in the child.
#ifndef BENCH_RUN_IN_CHILD_H_
#define BENCH_RUN_IN_CHILD_H_

#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

namespace bench {

// False when the child could not be started or did not report.
template <typename Result, typename Step>
bool RunInChild(Step step, Result* result) {
  static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe");
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Result r = step();
    _exit(write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  close(fds[1]);
  const bool ok =
      child > 0 && read(fds[0], result, sizeof *result) == static_cast<ssize_t>(sizeof *result);
  close(fds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return ok;
}

}  // namespace bench

#endif  // BENCH_RUN_IN_CHILD_H_
