/*
 * Reads the Java system property through JNI and passes its value to SetHostLogMinPriority when it
 * parses as a priority from 2 to 7. Each JNI step is skipped once an earlier one has failed, any
 * pending Java exception is cleared, and every local reference created is deleted before
 * returning.
 */
#include "platform/android/host_log_property.h"

#include <string>

#include "absl/strings/numbers.h"
#include "platform/android/log.h"

namespace platform {

void ReadHostLogPriorityProperty(JNIEnv* env) {
  jclass system = env->FindClass("java/lang/System");
  if (system == nullptr) {
    env->ExceptionClear();
    return;
  }
  jmethodID get_property =
      env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  // Each step runs only if the previous one produced a value, so a failed lookup leaves value
  // null.
  jstring name = get_property != nullptr ? env->NewStringUTF(kHostLogPriorityProperty) : nullptr;
  jstring value = name != nullptr ? static_cast<jstring>(
                                        env->CallStaticObjectMethod(system, get_property, name))
                                  : nullptr;
  // This one check covers both NewStringUTF and the Java call. After an exception the result is
  // discarded.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    value = nullptr;
  }
  if (value != nullptr) {
    const char* chars = env->GetStringUTFChars(value, nullptr);
    int priority = 0;
    if (chars != nullptr) {
      // Out-of-range values such as 9 are ignored here instead of being clamped to 7.
      if (absl::SimpleAtoi(chars, &priority) && priority >= 2 && priority <= 7) {
        SetHostLogMinPriority(priority);
      }
      env->ReleaseStringUTFChars(value, chars);
    } else {
      // A null from GetStringUTFChars means the conversion failed, and any exception it left
      // pending is cleared.
      env->ExceptionClear();
    }
    env->DeleteLocalRef(value);
  }
  if (name != nullptr) env->DeleteLocalRef(name);
  env->DeleteLocalRef(system);
}

}  // namespace platform
