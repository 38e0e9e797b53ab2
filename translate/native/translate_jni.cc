// JNI entry points of the library, bound by their exported names from the
// Java class com.harbec.corvesta.ml.lingvane.translate.internal.TranslateJni:
//   nativeInit(eleven strings) -> handle, or 0 with a pending exception;
//   nativeTranslate(handle, UTF-8 bytes) -> UTF-8 bytes, or null with a
//     pending exception;
//   nativeDestroy(handle) frees the translator (0 is a no-op).
// The handle is the address of a heap cell holding the translator, taken
// as an unsigned number (a 32-bit address leaves the upper half 0). Load
// failures throw the class's newLoadingException(code), translation
// failures its newTranslateException(code). A load failure goes with the
// library's reason when it can: newLoadingException(code, outOfMemory,
// reason as UTF-8 bytes). A stopped translation sets the object's
// stoppedForWantOfMemory when memory ran out.
// No C++ exception leaves a native method (it would end the VM): the
// translation API turns exceptions of a load into code 2 and those of a
// translation into the caller's text unchanged (its own array); what the
// conversions around it throw is caught here the same way, with one ERROR
// line. Freeing throws nothing. JNI_OnLoad takes the host's minimum log
// priority from the loading program and routes protobuf's own log through
// the library's, so both obey it.
#include <jni.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "absl/cleanup/cleanup.h"
#include "base/logging.h"
#include "base/protobuf_log.h"
#include "base/vlog_is_on.h"
#include "platform/android/host_log_property.h"
#include "translate/native/translate_api.h"
#include "util/java/jni_helper.h"

namespace {

using translating::native_app::mergeddict::kLoadBadDictionary;
using translating::offline::service::CaughtWhat;
using translating::offline::service::CaughtOutOfMemory;
using translating::offline::service::InitTranslator;
using translating::offline::service::LoadFailure;
using translating::offline::service::TranslateText;
using translating::offline::service::Translator;
using translating::offline::service::TranslatorStrings;
using util::java::ScopedLocalRef;
using util::java::ThrowingJniHelper;

using TranslatorCell = std::unique_ptr<Translator>;

constexpr char kInternalError[] = "java/lang/InternalError";
constexpr char kExceptionFactorySignature[] = "(I)Ljava/lang/Exception;";
constexpr char kLoadingExceptionFactorySignature[] = "(IZ[B)Ljava/lang/Exception;";

std::string JStringToString(ThrowingJniHelper* helper, jstring str) {
  JNIEnv* env = helper->env();
  const char* chars = str != nullptr ? env->GetStringUTFChars(str, nullptr) : nullptr;
  if (chars == nullptr) {
    helper->ReportJniError("JStringToString", JNI_ENOMEM);
    return "";
  }
  // Released however the copy ends (it throws when memory runs out).
  const auto release = absl::MakeCleanup([&] { env->ReleaseStringUTFChars(str, chars); });
  return std::string(chars);
}

std::string JByteArrayToString(ThrowingJniHelper* helper, jbyteArray array) {
  if (array == nullptr) return "";
  JNIEnv* env = helper->env();
  const jsize n = env->GetArrayLength(array);
  std::string out(static_cast<size_t>(n), '\0');
  env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(&out[0]));
  if (env->ExceptionCheck()) helper->ReportPendingException("GetByteArrayRegion");
  return out;
}

jbyteArray ToJByteArray(ThrowingJniHelper* helper, const std::string& bytes) {
  const jsize n = static_cast<jsize>(bytes.size());
  ScopedLocalRef<jbyteArray> result = helper->NewByteArray(n);
  if (helper->error()) return nullptr;
  helper->env()->SetByteArrayRegion(result.get(), 0, n,
                                    reinterpret_cast<const jbyte*>(bytes.data()));
  return result.release();
}

void ThrowCodedException(JNIEnv* env, jobject object, const char* method, int code) {
  ThrowingJniHelper helper(env, kInternalError);
  ScopedLocalRef<jclass> clazz(env, env->GetObjectClass(object));
  jmethodID factory = helper.GetStaticMethodID(clazz.get(), method, kExceptionFactorySignature);
  ScopedLocalRef<jobject> exception(env);
  if (!helper.error()) {
    exception = helper.CallStaticObjectMethod(clazz.get(), factory, static_cast<jint>(code));
  }
  if (!helper.error()) env->Throw(static_cast<jthrowable>(exception.get()));
}

// Throws newLoadingException(code, outOfMemory, reason as UTF-8 bytes). When
// that cannot be made (no memory left for the reason's array or the
// exception), the reason is dropped, and then the out-of-memory mark, before
// the exception with the code alone.
void ThrowLoadingException(JNIEnv* env, jobject object, int code,
                           const LoadFailure& failure) {
  {
    ScopedLocalRef<jclass> clazz(env, env->GetObjectClass(object));
    jmethodID factory = clazz.get() != nullptr
                            ? env->GetStaticMethodID(clazz.get(), "newLoadingException",
                                                     kLoadingExceptionFactorySignature)
                            : nullptr;
    for (const bool with_reason : {true, false}) {
      if (factory == nullptr || env->ExceptionCheck()) break;
      ScopedLocalRef<jbyteArray> reason(env);
      if (with_reason) {
        const jsize n = static_cast<jsize>(failure.reason.size());
        reason.reset(env->NewByteArray(n));
        if (reason.get() == nullptr) {
          env->ExceptionClear();
          continue;
        }
        env->SetByteArrayRegion(reason.get(), 0, n,
                                reinterpret_cast<const jbyte*>(failure.reason.data()));
      }
      ScopedLocalRef<jobject> exception(
          env, env->CallStaticObjectMethod(clazz.get(), factory, static_cast<jint>(code),
                                           static_cast<jboolean>(failure.out_of_memory),
                                           reason.get()));
      if (exception.get() != nullptr && !env->ExceptionCheck()) {
        env->Throw(static_cast<jthrowable>(exception.get()));
        return;
      }
      env->ExceptionClear();
    }
    env->ExceptionClear();
  }
  ThrowCodedException(env, object, "newLoadingException", code);
}

// Records on the TranslateJni object whether the translation it stopped ran
// out of memory (its field stoppedForWantOfMemory); left as the caller set it
// when the field cannot be reached.
void MarkStopped(JNIEnv* env, jobject object, bool out_of_memory) {
  ScopedLocalRef<jclass> clazz(env, env->GetObjectClass(object));
  jfieldID field = clazz.get() != nullptr
                       ? env->GetFieldID(clazz.get(), "stoppedForWantOfMemory", "Z")
                       : nullptr;
  if (field == nullptr || env->ExceptionCheck()) {
    env->ExceptionClear();
    return;
  }
  env->SetBooleanField(object, field, static_cast<jboolean>(out_of_memory));
}

// Converts a required string; false (with an exception pending) on failure.
bool Required(ThrowingJniHelper* helper, jstring str, std::string* out) {
  *out = JStringToString(helper, str);
  return !helper->error();
}

// Converts an optional string: null stays empty.
bool Optional(ThrowingJniHelper* helper, jstring str, std::string* out) {
  if (str == nullptr) return true;
  return Required(helper, str, out);
}

jlong Init(JNIEnv* env, jobject thiz, jstring source_language, jstring target_language,
           jstring dictionary_dir, jstring secondary_dictionary_dir, jstring nmt_rr,
           jstring secondary_nmt_rr, jstring fallback_pbmt, jstring secondary_fallback_pbmt,
           jstring stt_rr, jstring secondary_stt_rr, jstring cache_dir) {
  base::SetVLOGLevel("mergeddicttrans", 1);
  ThrowingJniHelper helper(env, kInternalError);
  TranslatorStrings s;
  if (!Required(&helper, source_language, &s.source_language) ||
      !Required(&helper, target_language, &s.target_language) ||
      !Required(&helper, dictionary_dir, &s.dictionary_dir) ||
      !Optional(&helper, secondary_dictionary_dir, &s.secondary_dictionary_dir) ||
      !Optional(&helper, nmt_rr, &s.nmt_rr) ||
      !Optional(&helper, secondary_nmt_rr, &s.secondary_nmt_rr) ||
      !Optional(&helper, fallback_pbmt, &s.fallback_pbmt) ||
      !Optional(&helper, secondary_fallback_pbmt, &s.secondary_fallback_pbmt) ||
      !Optional(&helper, stt_rr, &s.stt_rr) ||
      !Optional(&helper, secondary_stt_rr, &s.secondary_stt_rr) ||
      !Required(&helper, cache_dir, &s.cache_dir)) {
    return 0;
  }
  auto cell = std::make_unique<TranslatorCell>();
  LoadFailure failure;
  const int rc = InitTranslator(cell.get(), s, &failure);
  if (rc != 0) {
    ThrowLoadingException(env, thiz, rc, failure);
    return 0;
  }
  return static_cast<jlong>(reinterpret_cast<uintptr_t>(cell.release()));
}

jbyteArray Translate(JNIEnv* env, jobject thiz, jlong handle, jbyteArray text) {
  ThrowingJniHelper helper(env, kInternalError);
  const std::string input = JByteArrayToString(&helper, text);
  if (helper.error()) return nullptr;
  // A handle of 0 holds no translator and is answered like an unloaded one.
  auto* cell = reinterpret_cast<TranslatorCell*>(static_cast<uintptr_t>(handle));
  const auto result = TranslateText(cell != nullptr ? cell->get() : nullptr, input);
  // A translation stopped by an exception answers with the caller's text.
  if (result.stopped) {
    MarkStopped(env, thiz, result.out_of_memory);
    return text;
  }
  if (static_cast<unsigned>(result.status) < 2) {
    return ToJByteArray(&helper, result.translation);
  }
  ThrowCodedException(env, thiz, "newTranslateException", result.status);
  return nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return -1;
  // The host's stand-in for the Android log takes its minimum priority from
  // the loading program (the command-line translator keeps INFO lines off
  // standard error unless asked).
  platform::ReadHostLogPriorityProperty(env);
  // protobuf's own lines (a rule file with a string that is no UTF-8) obey
  // that priority too.
  base::RouteProtobufLog();
  return JNI_VERSION_1_6;
}

JNIEXPORT jlong JNICALL
Java_com_harbec_corvesta_ml_lingvane_translate_internal_TranslateJni_nativeInit(
    JNIEnv* env, jobject thiz, jstring source_language, jstring target_language,
    jstring dictionary_dir, jstring secondary_dictionary_dir, jstring nmt_rr,
    jstring secondary_nmt_rr, jstring fallback_pbmt, jstring secondary_fallback_pbmt,
    jstring stt_rr, jstring secondary_stt_rr, jstring cache_dir) {
  try {
    return Init(env, thiz, source_language, target_language, dictionary_dir,
                secondary_dictionary_dir, nmt_rr, secondary_nmt_rr, fallback_pbmt,
                secondary_fallback_pbmt, stt_rr, secondary_stt_rr, cache_dir);
  } catch (...) {
    LOG(ERROR) << "Dictionary load stopped by " << CaughtWhat() << "; load code "
               << static_cast<int>(kLoadBadDictionary);
    if (!env->ExceptionCheck()) {
      LoadFailure failure;
      failure.out_of_memory = CaughtOutOfMemory();
      ThrowLoadingException(env, thiz, kLoadBadDictionary, failure);
    }
    return 0;
  }
}

JNIEXPORT jbyteArray JNICALL
Java_com_harbec_corvesta_ml_lingvane_translate_internal_TranslateJni_nativeTranslate(
    JNIEnv* env, jobject thiz, jlong handle, jbyteArray text) {
  try {
    return Translate(env, thiz, handle, text);
  } catch (...) {
    LOG(ERROR) << "Translation stopped by " << CaughtWhat() << "; the text is returned unchanged";
    // A Java exception raised before the C++ one stays the answer.
    if (env->ExceptionCheck()) return nullptr;
    MarkStopped(env, thiz, CaughtOutOfMemory());
    return text;
  }
}

JNIEXPORT void JNICALL
Java_com_harbec_corvesta_ml_lingvane_translate_internal_TranslateJni_nativeDestroy(JNIEnv* env,
                                                                                   jobject thiz,
                                                                                   jlong handle) {
  // Destructors throw nothing (they are noexcept).
  delete reinterpret_cast<TranslatorCell*>(static_cast<uintptr_t>(handle));
}

}  // extern "C"
