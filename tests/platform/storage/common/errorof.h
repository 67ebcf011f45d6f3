#pragma once
// The engine's error a call raises, for tests that look at its code, text
// and context lines; a call that raises none fails the test.
#include "platform/storage/common/storage.h"

#include <gtest/gtest.h>

#include <functional>

inline storage::EngineError errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const storage::EngineError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return storage::EngineError(0, "none");
}
