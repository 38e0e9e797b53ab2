// Runs the helpers against a real Java VM created in this process.
#include "util/java/jni_helper.h"

#include <jni.h>

#include <string>
#include <vector>

#include "base/logging.h"
#include "gtest/gtest.h"
#include "platform/android/log.h"

namespace util::java {
namespace {

// The one VM and the main thread's environment, both set by JvmEnvironment before any test runs;
// every test uses g_env from that same thread, because a JNIEnv belongs to the thread it was made
// on.
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;

class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    JavaVMOption options[1];
    options[0].optionString = const_cast<char*>("-Xrs");  // leave signals to us
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = 1;
    args.options = options;
    // An unrecognized option makes JNI_CreateJavaVM fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args), JNI_OK);
  }
};
// Registering during static initialization hands the environment to gtest, which runs SetUp once,
// before the first test of the process.
const auto* const kJvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// The pending exception's class name and message, clearing it.
std::string TakePending(JNIEnv* env) {
  // Clearing before describing matters: the describers set a pending exception aside and make it
  // pending again, so an uncleared one would leak into the next check. The local reference is
  // deleted by hand because this thread never returns from a native method, which is what would
  // otherwise free it.
  jthrowable t = env->ExceptionOccurred();
  if (t == nullptr) return "<none>";
  env->ExceptionClear();
  std::string text = DescribeObject(env, t);
  env->DeleteLocalRef(t);
  return text;
}

// Codes 0 through -6 are the JNI_OK to JNI_EINVAL codes; 3 and -7 lie just outside that range and
// get the fallback name.
TEST(JniErrorNameTest, Names) {
  EXPECT_STREQ(JniErrorName(0), "no error");
  EXPECT_STREQ(JniErrorName(-4), "not enough memory");
  EXPECT_STREQ(JniErrorName(-6), "invalid arguments");
  EXPECT_STREQ(JniErrorName(3), "unexpected error code");
  EXPECT_STREQ(JniErrorName(-7), "unexpected error code");
}

// The helper was given InternalError, yet code -4 throws OutOfMemoryError, with the message
// "<call>: <name>(<code>)". The second report shows the same helper still reports after error() is
// set, which it never resets; TakePending between the two keeps the first throwable from still
// being pending.
TEST(ThrowingJniHelperTest, NotEnoughMemoryAlwaysThrowsOutOfMemoryError) {
  ThrowingJniHelper helper(g_env, "java/lang/InternalError");
  EXPECT_FALSE(helper.error());
  helper.ReportJniError("JStringToString", -4);
  EXPECT_TRUE(helper.error());
  EXPECT_EQ(TakePending(g_env),
            "java.lang.OutOfMemoryError: JStringToString: not enough memory(-4)");

  helper.ReportJniError("Something", -1);
  EXPECT_EQ(TakePending(g_env), "java.lang.InternalError: Something: general JNI failure(-1)");
}

// When the given class cannot be loaded, the report still throws: it falls back to InternalError
// and appends the name of the class it could not find.
TEST(ThrowingJniHelperTest, UnknownExceptionClassFallsBackToInternalError) {
  ThrowingJniHelper helper(g_env, "no/such/Exception");
  helper.ReportJniError("Call", 3);
  EXPECT_EQ(TakePending(g_env),
            "java.lang.InternalError: Call: unexpected error code(3) : unexpected failure to "
            "find given exception class 'no/such/Exception'");
}

// A failed VM lookup leaves its own exception pending, and that exception is rethrown instead of
// an InternalError. rfind(prefix, 0) == 0 is a prefix test, because the VM's message continues
// past it.
TEST(ThrowingJniHelperTest, FailedLookupsRethrowTheVmException) {
  ThrowingJniHelper helper(g_env, "java/lang/InternalError");
  ScopedLocalRef<jclass> string_class = helper.FindClass("java/lang/String");
  ASSERT_FALSE(helper.error());
  EXPECT_EQ(helper.GetStaticMethodID(string_class.get(), "noSuchMethod", "(I)V"), nullptr);
  EXPECT_TRUE(helper.error());
  EXPECT_EQ(TakePending(g_env).rfind("java.lang.NoSuchMethodError: noSuchMethod", 0), 0u);

  // A fresh helper is used because error() stays set once true, so this shows that FindClass alone
  // sets it. The explicit bool of the null ScopedLocalRef is false.
  ThrowingJniHelper second(g_env, "java/lang/InternalError");
  EXPECT_FALSE(second.FindClass("no/such/Class"));
  EXPECT_TRUE(second.error());
  EXPECT_EQ(TakePending(g_env).rfind("java.lang.NoClassDefFoundError: no/such/Class", 0), 0u);
}

// valueOf("12") succeeds, and DescribeObject of the Integer gives "12"; valueOf("x") throws inside
// Java, and the pending NumberFormatException is rethrown unchanged.
TEST(ThrowingJniHelperTest, CallStaticObjectMethodReportsJavaException) {
  ThrowingJniHelper helper(g_env, "java/lang/InternalError");
  ScopedLocalRef<jclass> integer = helper.FindClass("java/lang/Integer");
  jmethodID parse = helper.GetStaticMethodID(integer.get(), "valueOf",
                                             "(Ljava/lang/String;)Ljava/lang/Integer;");
  ASSERT_FALSE(helper.error());
  ScopedLocalRef<jstring> text(g_env, g_env->NewStringUTF("12"));
  ScopedLocalRef<jobject> value = helper.CallStaticObjectMethod(integer.get(), parse, text.get());
  ASSERT_FALSE(helper.error());
  EXPECT_EQ(DescribeObject(g_env, value.get()), "12");

  ScopedLocalRef<jstring> bad(g_env, g_env->NewStringUTF("x"));
  // The null result is dropped at once; its ScopedLocalRef holds nothing to delete.
  helper.CallStaticObjectMethod(integer.get(), parse, bad.get());
  EXPECT_TRUE(helper.error());
  EXPECT_EQ(TakePending(g_env).rfind("java.lang.NumberFormatException", 0), 0u);
}

TEST(DescribeTest, NullObjectsAndPendingExceptionsSurvive) {
  EXPECT_EQ(DescribeObject(g_env, nullptr), "<null>");
  EXPECT_EQ(DescribeClass(g_env, nullptr), "<null>");
  EXPECT_EQ(DescribeMethod(g_env, nullptr, nullptr, false), "<null class>");

  ScopedLocalRef<jclass> string_class(g_env, g_env->FindClass("java/lang/String"));
  EXPECT_EQ(DescribeClass(g_env, string_class.get()), "String");
  EXPECT_EQ(DescribeMethod(g_env, string_class.get(), nullptr, false), "<null method>");
  jmethodID length = g_env->GetMethodID(string_class.get(), "length", "()I");
  EXPECT_EQ(DescribeMethod(g_env, string_class.get(), length, false),
            "public int java.lang.String.length()");

  // A pending exception is held aside while describing and is pending again.
  ASSERT_EQ(g_env->ThrowNew(string_class.get() ? g_env->FindClass("java/lang/IllegalStateException")
                                               : nullptr,
                            "kept"),
            0);
  // DescribeObject runs while IllegalStateException is pending, still returns the text, and leaves
  // that same exception pending afterwards.
  ScopedLocalRef<jstring> s(g_env, g_env->NewStringUTF("text"));
  EXPECT_EQ(DescribeObject(g_env, s.get()), "text");
  EXPECT_EQ(TakePending(g_env), "java.lang.IllegalStateException: kept");
}

TEST(DescribeTest, ExceptionStackTrace) {
  ScopedLocalRef<jclass> cls(g_env, g_env->FindClass("java/lang/IllegalStateException"));
  ASSERT_EQ(g_env->ThrowNew(cls.get(), "boom"), 0);
  ScopedLocalRef<jthrowable> t(g_env, g_env->ExceptionOccurred());
  g_env->ExceptionClear();
  // Only the prefix is checked, because the stack trace that follows depends on the VM.
  EXPECT_EQ(DescribeException(g_env, t.get()).rfind("java.lang.IllegalStateException: boom", 0),
            0u);
}

TEST(LoggingJniHelperTest, LogsAtClampedSeverityAndDropsException) {
  std::vector<platform::AndroidLogLine> lines;
  auto previous = platform::SetAndroidLogSink([&](int prio, const char* tag, const char* text) {
    lines.push_back({prio, tag, text});
  });
  // Severity 5 is above FATAL, so the helper logs at ERROR, which the sink sees as Android
  // priority 6. "somewhere.cc:12" is the location given here, not this file.
  LoggingJniHelper helper(g_env, 5, false, "somewhere.cc", 12);
  EXPECT_FALSE(helper.FindClass("no/such/Thing"));
  EXPECT_TRUE(helper.error());
  // The logging helper drops the NoClassDefFoundError after logging it.
  EXPECT_FALSE(g_env->ExceptionCheck());
  // The sink is restored before any ASSERT, so an early return cannot leave it writing into the
  // destroyed vector.
  platform::SetAndroidLogSink(previous);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().priority, 6);  // ERROR
  EXPECT_EQ(lines.back().text.rfind("somewhere.cc:12 FindClass(no/such/Thing): general JNI "
                                    "failure(-1)\njava.lang.NoClassDefFoundError",
                                    0),
            0u)
      << lines.back().text;
}

TEST(ScopedLocalRefTest, MoveAndRelease) {
  ScopedLocalRef<jstring> a(g_env, g_env->NewStringUTF("a"));
  ScopedLocalRef<jstring> b(g_env, g_env->NewStringUTF("b"));
  // Move assignment deletes b's own reference to "b" and leaves a empty.
  b = std::move(a);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(DescribeObject(g_env, b.get()), "a");
  // After release nothing owns the reference, so it is deleted by hand.
  jstring raw = b.release();
  EXPECT_EQ(b.get(), nullptr);
  g_env->DeleteLocalRef(raw);
}

TEST(ScopedLocalRefDeathTest, MoveAcrossEnvironmentsIsFatal) {
  ScopedLocalRef<jstring> a(g_env);
  // b's environment is a made-up pointer that is never used: both refs are null, so no reset calls
  // DeleteLocalRef. Only the env_ comparison fails, and that kills the death-test child.
  ScopedLocalRef<jstring> b(reinterpret_cast<JNIEnv*>(&b));
  EXPECT_DEATH(b = std::move(a), "env_ == rhs.env_");
}

}  // namespace
}  // namespace util::java
