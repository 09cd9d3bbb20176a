#pragma once
// Test support: what a test does when no headless GL context can be made.

#include <gtest/gtest.h>

#include <cstdlib>

// Skips the test, or fails it when the environment sets VELLI_REQUIRE_GL (CI, where a silent skip would
// leave the drawing untested).
#define VELLI_SKIP_WITHOUT_GL()                                                                                    \
    do                                                                                                             \
    {                                                                                                              \
        if (std::getenv("VELLI_REQUIRE_GL"))                                                                       \
            FAIL() << "no headless GL context (EGL on Mesa), and VELLI_REQUIRE_GL is set";                        \
        GTEST_SKIP() << "no headless GL context (EGL on Mesa) on this machine";                                   \
    } while (false)
