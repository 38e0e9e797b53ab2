// Wrappers of the JNI calls the library makes, with one way to detect every
// failure and two ways to react to it.
//
// Every wrapper runs the JNI function of the same name. On failure (null
// result, or a Java exception pending after a call) it sets error() -- which
// is never reset -- and reports a message naming the call and its arguments
// through the virtual ReportError:
//   ThrowingJniHelper rethrows the Java exception that caused the failure,
//     or throws a new exception of its class (java/lang/OutOfMemoryError for
//     code -4) with "<call>: <error name>(<code>)";
//   LoggingJniHelper logs the message (and the exception's stack trace) at
//     its severity from the location that created it and drops the
//     exception; FATAL ends the process.
// Callers check error() after each call. The describers (DescribeObject,
// DescribeClass, DescribeMethod, DescribeException) call back into Java under
// logging helpers, hold any pending exception aside meanwhile, and never
// throw. A helper belongs to the thread of its JNIEnv.
#ifndef UTIL_JAVA_JNI_HELPER_H_
#define UTIL_JAVA_JNI_HELPER_H_

#include <jni.h>

#include <string>

#include "util/java/scoped_local_ref.h"

namespace util::java {

// "no error", "general JNI failure", ... "unexpected error code".
const char* JniErrorName(int code);

std::string DescribeObject(JNIEnv* env, jobject object);
std::string DescribeClass(JNIEnv* env, jclass clazz);
std::string DescribeMethod(JNIEnv* env, jclass clazz, jmethodID method, bool is_static);
std::string DescribeException(JNIEnv* env, jthrowable throwable);

class JniHelper {
 public:
  explicit JniHelper(JNIEnv* env) : env_(env) {}
  virtual ~JniHelper() = default;
  JniHelper(const JniHelper&) = delete;
  JniHelper& operator=(const JniHelper&) = delete;

  JNIEnv* env() const { return env_; }
  bool error() const { return error_; }

  ScopedLocalRef<jclass> FindClass(const char* name);
  jmethodID GetMethodID(jclass clazz, const char* name, const char* signature);
  jmethodID GetStaticMethodID(jclass clazz, const char* name, const char* signature);
  ScopedLocalRef<jobject> NewObject(jclass clazz, jmethodID constructor, ...);
  ScopedLocalRef<jobject> CallObjectMethod(jobject object, jmethodID method, ...);
  void CallVoidMethod(jobject object, jmethodID method, ...);
  ScopedLocalRef<jobject> CallStaticObjectMethod(jclass clazz, jmethodID method, ...);
  ScopedLocalRef<jobject> ToReflectedMethod(jclass clazz, jmethodID method, bool is_static);
  ScopedLocalRef<jbyteArray> NewByteArray(jsize length);
  // True when the throwable is now pending.
  bool Throw(jthrowable throwable);

  // A JNI function returned the error `code`.
  void ReportJniError(const std::string& call, int code);
  // A failure left a Java exception pending (fatal when none is).
  void ReportPendingException(const std::string& call);

 protected:
  virtual void ReportError(const std::string& call, int code, jthrowable pending) = 0;

  JNIEnv* const env_;

 private:
  std::string DescribeCallOn(const char* call, jobject object, jmethodID method);

  bool error_ = false;
};

class ThrowingJniHelper : public JniHelper {
 public:
  // `exception_class`: slash-separated name of the class thrown for every
  // code but -4.
  ThrowingJniHelper(JNIEnv* env, const char* exception_class)
      : JniHelper(env), exception_class_(exception_class) {}

 protected:
  void ReportError(const std::string& call, int code, jthrowable pending) override;

 private:
  const std::string exception_class_;
};

class LoggingJniHelper : public JniHelper {
 public:
  // `severity` as for LOG (negative: INFO; above FATAL: ERROR). `quiet`
  // makes a FATAL report end the process without a stack trace; with any
  // other severity it is a fatal check failure. `file` and `line` are the
  // location of the log line.
  LoggingJniHelper(JNIEnv* env, int severity, bool quiet, const char* file, int line)
      : JniHelper(env), severity_(severity), quiet_(quiet), file_(file), line_(line) {}

 protected:
  void ReportError(const std::string& call, int code, jthrowable pending) override;

 private:
  const int severity_;
  const bool quiet_;
  const char* const file_;
  const int line_;
};

// Takes the pending Java exception aside (and clears it) for its lifetime;
// rethrows it when destroyed (a failure to rethrow is fatal).
class ScopedExceptionSaver {
 public:
  explicit ScopedExceptionSaver(JNIEnv* env);
  ~ScopedExceptionSaver();
  ScopedExceptionSaver(const ScopedExceptionSaver&) = delete;
  ScopedExceptionSaver& operator=(const ScopedExceptionSaver&) = delete;

 private:
  JNIEnv* const env_;
  jthrowable exception_;
};

}  // namespace util::java

#endif  // UTIL_JAVA_JNI_HELPER_H_
