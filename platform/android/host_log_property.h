// The host's minimum log priority from the Java side: a Java program that
// loads the JNI library (the command-line translator) sets the system
// property "lingvane.log.min_priority" to an Android priority (2 to 7)
// before loading it, and the library reads it once when it is loaded. An
// absent or malformed property changes nothing; a program that sets none
// sees every line, as before.
#ifndef PLATFORM_ANDROID_HOST_LOG_PROPERTY_H_
#define PLATFORM_ANDROID_HOST_LOG_PROPERTY_H_

#include <jni.h>

namespace platform {

inline constexpr char kHostLogPriorityProperty[] = "lingvane.log.min_priority";

// Reads the property through `env` and sets the host's minimum priority
// from it. Leaves no Java exception pending.
void ReadHostLogPriorityProperty(JNIEnv* env);

}  // namespace platform

#endif  // PLATFORM_ANDROID_HOST_LOG_PROPERTY_H_
