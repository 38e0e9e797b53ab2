// Tests include the capture under its old path.
#ifndef PLATFORM_ANDROID_TESTING_LOG_CAPTURE_H_
#define PLATFORM_ANDROID_TESTING_LOG_CAPTURE_H_

#include "platform/android/log_capture.h"

#endif  // PLATFORM_ANDROID_TESTING_LOG_CAPTURE_H_
