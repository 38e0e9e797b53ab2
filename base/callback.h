// Callback objects: Closure (runs, returns nothing), ResultCallback<R>
// (runs, returns R) and Callback1<A1> (runs with one argument). Each embeds
// the ThreadContext of its creation.
//
// base::callback_internal::FunctionResultCallback_0_0<false, R> is the
// permanent function callback: Run calls a stored function of no arguments
// and never deletes the object, which may run any number of times; the
// owner deletes it. MakePermanentFunctionCallback builds one for a function
// returning nothing.
#ifndef BASE_CALLBACK_H_
#define BASE_CALLBACK_H_

#include "base/thread_context.h"

class Closure {
 public:
  explicit Closure(bool inherit_context = true) : context_(inherit_context) {}
  virtual ~Closure() = default;
  virtual bool IsRepeatable() const { return false; }
  virtual void CheckIsRepeatable() const {}
  virtual void Run() = 0;
  virtual void TraceContext() {}

  const ThreadContext& context() const { return context_; }

 private:
  ThreadContext context_;
};

template <typename R>
class ResultCallback {
 public:
  explicit ResultCallback(bool inherit_context = true) : context_(inherit_context) {}
  virtual ~ResultCallback() = default;
  virtual bool IsRepeatable() const { return false; }
  virtual void CheckIsRepeatable() const {}
  virtual R Run() = 0;

  const ThreadContext& context() const { return context_; }

 private:
  ThreadContext context_;
};

// A callback taking one argument.
template <typename A1>
class Callback1 {
 public:
  explicit Callback1(bool inherit_context = true) : context_(inherit_context) {}
  virtual ~Callback1() = default;
  virtual bool IsRepeatable() const { return false; }
  virtual void CheckIsRepeatable() const {}
  virtual void Run(A1 arg) = 0;

  const ThreadContext& context() const { return context_; }

 private:
  ThreadContext context_;
};

namespace base {
namespace callback_internal {

template <bool del, typename R>
class FunctionResultCallback_0_0;

// Permanent callback of a function returning R.
template <typename R>
class FunctionResultCallback_0_0<false, R> : public ResultCallback<R> {
 public:
  using Function = R (*)();
  explicit FunctionResultCallback_0_0(Function function)
      : ResultCallback<R>(false), function_(function) {}
  bool IsRepeatable() const override { return true; }
  void CheckIsRepeatable() const override {}
  R Run() override { return (*function_)(); }

 private:
  Function function_;
};

// Permanent closure of a function returning nothing.
template <>
class FunctionResultCallback_0_0<false, void> : public Closure {
 public:
  using Function = void (*)();
  explicit FunctionResultCallback_0_0(Function function)
      : Closure(false), function_(function) {}
  bool IsRepeatable() const override { return true; }
  void CheckIsRepeatable() const override {}
  void Run() override { (*function_)(); }
  void TraceContext() override {}

 private:
  Function function_;
};

}  // namespace callback_internal
}  // namespace base

// A new permanent closure that calls function; the caller owns it.
inline Closure* MakePermanentFunctionCallback(void (*function)()) {
  return new base::callback_internal::FunctionResultCallback_0_0<false, void>(function);
}

#endif  // BASE_CALLBACK_H_
