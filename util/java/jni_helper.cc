/*
 * Wraps JNI calls so that each failure is described and reported, and produces text for Java
 * objects, classes, methods and exceptions to go in those reports. Each JniHelper wrapper calls
 * the JNIEnv function, then on failure calls ReportPendingException or ReportJniError. Those set
 * error_, take and clear the pending Java exception, and pass the call text, a JNI code and the
 * exception to ReportError. ThrowingJniHelper then throws, and LoggingJniHelper logs. The
 * describers use their own logging helper, check error() after every step and return a placeholder
 * string on failure; ScopedExceptionSaver parks a pending exception for the length of a scope and
 * throws it again on exit.
 */
#include "util/java/jni_helper.h"

#include <cstdarg>
#include <sstream>

#include "absl/strings/str_cat.h"
#include "base/logging.h"

namespace util::java {
namespace {

constexpr int kInfo = ::base::logging_internal::INFO;
constexpr int kError = ::base::logging_internal::ERROR;
constexpr int kFatal = ::base::logging_internal::FATAL;

bool IsNull(JNIEnv* env, jobject object) {
  // A non-null handle can still refer to null, as with a weak reference whose object was
  // collected; IsSameObject against nullptr catches that case.
  return object == nullptr || env->IsSameObject(object, nullptr);
}

// The characters of a Java string, or false when they cannot be had.
bool StringChars(JNIEnv* env, jobject str, std::string* out) {
  if (str == nullptr) return false;
  // GetStringUTFChars returns modified UTF-8, or null with an exception pending. That exception is
  // cleared so that a false return leaves none pending.
  const char* chars = env->GetStringUTFChars(static_cast<jstring>(str), nullptr);
  if (chars == nullptr) {
    env->ExceptionClear();
    return false;
  }
  *out = chars;
  // The buffer is released only after the copy above; chars must not be read after this call.
  env->ReleaseStringUTFChars(static_cast<jstring>(str), chars);
  return true;
}

std::string ErrorText(const std::string& call, int code) {
  // For example, call "FindClass(x)" with code JNI_ENOMEM gives "FindClass(x): not enough
  // memory(-4)".
  return absl::StrCat(call, ": ", JniErrorName(code), "(", code, ")");
}

}  // namespace

const char* JniErrorName(int code) {
  switch (code) {
    case JNI_OK:
      return "no error";
    case JNI_ERR:
      return "general JNI failure";
    case JNI_EDETACHED:
      return "thread detached from the VM";
    case JNI_EVERSION:
      return "JNI version error";
    case JNI_ENOMEM:
      return "not enough memory";
    case JNI_EEXIST:
      return "VM already created";
    case JNI_EINVAL:
      return "invalid arguments";
    default:
      return "unexpected error code";
  }
}

// ---- describers -----------------------------------------------------------

std::string DescribeObject(JNIEnv* env, jobject object) {
  if (IsNull(env, object)) return "<null>";
  // Most JNI functions must not run with an exception pending. The saver clears it here and throws
  // it again when the function returns, including after an early placeholder return.
  ScopedExceptionSaver saver(env);
  ScopedLocalRef<jclass> obj_clazz(env, env->GetObjectClass(object));
  CHECK(obj_clazz != nullptr);
  // Failures inside describing are logged at error severity, not thrown, and detected through
  // error() after each call.
  LoggingJniHelper helper(env, kError, false, __FILE__, __LINE__);
  jmethodID to_string = helper.GetMethodID(obj_clazz.get(), "toString", "()Ljava/lang/String;");
  if (helper.error()) return "<failure to call Object.toString()>";
  ScopedLocalRef<jobject> str = helper.CallObjectMethod(object, to_string);
  std::string out;
  // A null toString result also yields the placeholder, because StringChars rejects null.
  if (helper.error() || !StringChars(env, str.get(), &out)) {
    return "<failure to call Object.toString()>";
  }
  return out;
}

std::string DescribeClass(JNIEnv* env, jclass clazz) {
  if (IsNull(env, clazz)) return "<null>";
  ScopedExceptionSaver saver(env);
  LoggingJniHelper helper(env, kError, false, __FILE__, __LINE__);
  // getSimpleName is looked up on java.lang.Class and called on clazz, which is itself a Class
  // instance.
  ScopedLocalRef<jclass> class_class = helper.FindClass("java/lang/Class");
  if (helper.error()) return "<failure to decode jclass>";
  jmethodID simple_name =
      helper.GetMethodID(class_class.get(), "getSimpleName", "()Ljava/lang/String;");
  if (helper.error()) return "<failure to decode jclass>";
  ScopedLocalRef<jobject> str = helper.CallObjectMethod(clazz, simple_name);
  std::string out;
  if (helper.error() || !StringChars(env, str.get(), &out)) return "<failure to decode jclass>";
  return out;
}

std::string DescribeMethod(JNIEnv* env, jclass clazz, jmethodID method, bool is_static) {
  if (IsNull(env, clazz)) return "<null class>";
  if (method == nullptr) return "<null method>";
  ScopedExceptionSaver saver(env);
  LoggingJniHelper helper(env, kError, false, __FILE__, __LINE__);
  // toString on the reflected method, via DescribeObject, gives its readable signature.
  ScopedLocalRef<jobject> reflected = helper.ToReflectedMethod(clazz, method, is_static);
  if (helper.error()) return "<failure to decode jmethodID>";
  return DescribeObject(env, reflected.get());
}

std::string DescribeException(JNIEnv* env, jthrowable throwable) {
  // Prints the stack trace through a PrintWriter over a StringWriter, then reads the writer's
  // text. Unlike the other describers it parks no exception, so it relies on the reporting paths
  // having cleared it first.
  const std::string failed = "<unable to describe exception>";
  LoggingJniHelper helper(env, kError, false, __FILE__, __LINE__);
  ScopedLocalRef<jclass> string_writer_class = helper.FindClass("java/io/StringWriter");
  if (helper.error()) return failed;
  jmethodID sw_init = helper.GetMethodID(string_writer_class.get(), "<init>", "()V");
  if (helper.error()) return failed;
  ScopedLocalRef<jobject> string_writer = helper.NewObject(string_writer_class.get(), sw_init);
  if (helper.error()) return failed;
  ScopedLocalRef<jclass> print_writer_class = helper.FindClass("java/io/PrintWriter");
  if (helper.error()) return failed;
  jmethodID pw_init =
      helper.GetMethodID(print_writer_class.get(), "<init>", "(Ljava/io/Writer;)V");
  if (helper.error()) return failed;
  ScopedLocalRef<jobject> print_writer =
      helper.NewObject(print_writer_class.get(), pw_init, string_writer.get());
  if (helper.error()) return failed;
  ScopedLocalRef<jclass> throwable_class = helper.FindClass("java/lang/Throwable");
  if (helper.error()) return failed;
  jmethodID print_stack_trace = helper.GetMethodID(throwable_class.get(), "printStackTrace",
                                                   "(Ljava/io/PrintWriter;)V");
  if (helper.error()) return failed;
  helper.CallVoidMethod(throwable, print_stack_trace, print_writer.get());
  if (helper.error()) return failed;
  // StringWriter.toString returns everything printed into it.
  return DescribeObject(env, string_writer.get());
}

// ---- wrappers -------------------------------------------------------------

std::string JniHelper::DescribeCallOn(const char* call, jobject object, jmethodID method) {
  ScopedLocalRef<jclass> clazz(env_);
  {
    // GetObjectClass must not run while the failed call's exception is pending. The saver parks
    // it, and throws it again when the block closes, so it is pending once more when
    // ReportPendingException runs.
    ScopedExceptionSaver saver(env_);
    clazz.reset(object != nullptr ? env_->GetObjectClass(object) : nullptr);
  }
  return absl::StrCat(call, "(jobject: ", DescribeObject(env_, object),
                      ", method: ", DescribeMethod(env_, clazz.get(), method, false), ")");
}

ScopedLocalRef<jclass> JniHelper::FindClass(const char* name) {
  // FindClass returns null with an exception pending on failure, which is the state
  // ReportPendingException requires.
  ScopedLocalRef<jclass> result(env_, env_->FindClass(name));
  if (!result) ReportPendingException(absl::StrCat("FindClass(", name, ")"));
  return result;
}

jmethodID JniHelper::GetMethodID(jclass clazz, const char* name, const char* signature) {
  jmethodID result = env_->GetMethodID(clazz, name, signature);
  // The class is described while the lookup's exception is still pending; DescribeClass parks it
  // with its own saver and restores it before the report.
  if (result == nullptr) {
    ReportPendingException(absl::StrCat("GetMethodID", "(jclass: ", DescribeClass(env_, clazz),
                                        ", ", name, ", ", signature, ")"));
  }
  return result;
}

jmethodID JniHelper::GetStaticMethodID(jclass clazz, const char* name, const char* signature) {
  jmethodID result = env_->GetStaticMethodID(clazz, name, signature);
  if (result == nullptr) {
    ReportPendingException(absl::StrCat("GetStaticMethodID", "(jclass: ",
                                        DescribeClass(env_, clazz), ", ", name, ", ",
                                        signature, ")"));
  }
  return result;
}

ScopedLocalRef<jobject> JniHelper::NewObject(jclass clazz, jmethodID constructor, ...) {
  va_list args;
  // The variadic arguments are forwarded as a va_list to the V form, and va_end runs before any
  // reporting.
  va_start(args, constructor);
  ScopedLocalRef<jobject> result(env_, env_->NewObjectV(clazz, constructor, args));
  va_end(args);
  if (!result) {
    ReportPendingException(absl::StrCat("NewObject", "(jclass: ", DescribeClass(env_, clazz),
                                        ", method: ",
                                        DescribeMethod(env_, clazz, constructor, false), ")"));
  }
  return result;
}

ScopedLocalRef<jobject> JniHelper::CallObjectMethod(jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  ScopedLocalRef<jobject> result(env_, env_->CallObjectMethodV(object, method, args));
  va_end(args);
  // A Java method may return null without failing, so failure is judged by ExceptionCheck and not
  // by the result.
  if (env_->ExceptionCheck()) {
    ReportPendingException(DescribeCallOn("CallObjectMethod", object, method));
  }
  return result;
}

void JniHelper::CallVoidMethod(jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  env_->CallVoidMethodV(object, method, args);
  va_end(args);
  if (env_->ExceptionCheck()) {
    ReportPendingException(DescribeCallOn("CallVoidMethod", object, method));
  }
}

ScopedLocalRef<jobject> JniHelper::CallStaticObjectMethod(jclass clazz, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  ScopedLocalRef<jobject> result(env_, env_->CallStaticObjectMethodV(clazz, method, args));
  va_end(args);
  if (env_->ExceptionCheck()) {
    ReportPendingException(absl::StrCat("CallStaticObjectMethod", "(jclass: ",
                                        DescribeClass(env_, clazz), ", method: ",
                                        DescribeMethod(env_, clazz, method, true), ")"));
  }
  return result;
}

ScopedLocalRef<jobject> JniHelper::ToReflectedMethod(jclass clazz, jmethodID method,
                                                     bool is_static) {
  // The bool becomes JNI_TRUE or JNI_FALSE for the jboolean parameter.
  ScopedLocalRef<jobject> result(
      env_, env_->ToReflectedMethod(clazz, method, is_static ? JNI_TRUE : JNI_FALSE));
  if (!result) ReportPendingException("ToReflectedMethod");
  return result;
}

ScopedLocalRef<jbyteArray> JniHelper::NewByteArray(jsize length) {
  ScopedLocalRef<jbyteArray> result(env_, env_->NewByteArray(length));
  if (!result) ReportPendingException(absl::StrCat("NewByteArray", "(", length, ")"));
  return result;
}

bool JniHelper::Throw(jthrowable throwable) {
  // Throw returns 0 on success. A nonzero code need not leave an exception pending, so it goes to
  // ReportJniError, which does not require one.
  const jint rc = env_->Throw(throwable);
  if (rc != 0) {
    ReportJniError(absl::StrCat("Throw(", DescribeObject(env_, throwable), ")"), rc);
    return false;
  }
  return true;
}

// ---- reporting ------------------------------------------------------------

void JniHelper::ReportJniError(const std::string& call, int code) {
  error_ = true;
  // The pending exception may be null here. It is cleared so that ReportError starts with none
  // pending.
  ScopedLocalRef<jthrowable> pending(env_, env_->ExceptionOccurred());
  env_->ExceptionClear();
  ReportError(call, code, pending.get());
}

void JniHelper::ReportPendingException(const std::string& call) {
  error_ = true;
  ScopedLocalRef<jthrowable> exception(env_, env_->ExceptionOccurred());
  // Precondition: an exception must be pending. Every wrapper reaches this only after a null
  // result or a true ExceptionCheck.
  CHECK(exception != nullptr);
  env_->ExceptionClear();
  // Only OutOfMemoryError is told apart, as JNI_ENOMEM, so that ThrowingJniHelper can throw that
  // class; every other exception counts as JNI_ERR.
  int code = JNI_ERR;
  {
    // A separate helper does the lookup, so its failure is logged and the code stays JNI_ERR.
    LoggingJniHelper helper(env_, kError, false, __FILE__, __LINE__);
    ScopedLocalRef<jclass> oom = helper.FindClass("java/lang/OutOfMemoryError");
    if (!helper.error() && env_->IsInstanceOf(exception.get(), oom.get())) code = JNI_ENOMEM;
  }
  ReportError(call, code, exception.get());
}

void ThrowingJniHelper::ReportError(const std::string& call, int code, jthrowable pending) {
  std::ostringstream oss;
  oss << ErrorText(call, code);
  // When the original exception can be thrown again, that is the only exception raised; otherwise
  // the failure is appended to the message.
  if (pending != nullptr) {
    const jint r = env_->Throw(pending);
    if (r == 0) return;
    oss << " : unexpected failure to throw given exception " << ": " << JniErrorName(r) << "("
        << r << ")";
  }
  const std::string class_name =
      code == JNI_ENOMEM ? "java/lang/OutOfMemoryError" : exception_class_;
  ScopedLocalRef<jclass> exception_class(env_, env_->FindClass(class_name.c_str()));
  if (exception_class == nullptr) {
    oss << " : unexpected failure to find given exception class '" << class_name << "'";
    // The failed FindClass left its own exception pending, which must be cleared before the
    // fallback lookup and ThrowNew.
    env_->ExceptionClear();
    exception_class.reset(env_->FindClass("java/lang/InternalError"));
    CHECK(exception_class != nullptr);
  }
  CHECK_EQ((0), env_->ThrowNew(exception_class.get(), oss.str().c_str()));
}

void LoggingJniHelper::ReportError(const std::string& call, int code, jthrowable pending) {
  std::string message = ErrorText(call, code);
  // The caller cleared the exception, so DescribeException can call into Java to print its stack
  // trace.
  if (pending != nullptr) absl::StrAppend(&message, "\n", DescribeException(env_, pending));
  if (severity_ == kFatal) {
    if (quiet_) {
      ::base::logging_internal::LogMessageQuietFatal(file_, line_) << message;
    }
    ::base::logging_internal::LogMessageFatal(file_, line_) << message;
  }
  CHECK(!quiet_);
  int severity = severity_;
  // Out-of-range severities are clamped: below zero becomes info, and above fatal becomes error.
  if (severity < 0) severity = kInfo;
  if (severity > kFatal) severity = kError;
  ::base::logging_internal::LogMessage(file_, line_, severity) << message;
}

// ---- exception saver ------------------------------------------------------

ScopedExceptionSaver::ScopedExceptionSaver(JNIEnv* env)
    : env_(env), exception_(env->ExceptionOccurred()) {
  // The exception is held and cleared, so calls made inside the scope run with none pending.
  if (exception_ != nullptr) env_->ExceptionClear();
}

ScopedExceptionSaver::~ScopedExceptionSaver() {
  if (exception_ == nullptr) return;
  // The exception is thrown again through a fatal-severity helper, so a failed Throw is reported
  // at fatal severity.
  LoggingJniHelper helper(env_, kFatal, false, __FILE__, __LINE__);
  helper.Throw(exception_);
  // The reference taken in the constructor is deleted once the exception is pending again.
  env_->DeleteLocalRef(exception_);
}

}  // namespace util::java
