// Installs a headless backend for the duration of one test.
#pragma once

#include "platform/gui/Backend.h"
#include "platform/gui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

namespace platform::gui::test {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBackend(backend_.get()); }
    void TearDown() override { InstallBackend(nullptr); }

    std::unique_ptr<Backend> backend_ = CreateHeadlessBackend();
};

}  // namespace platform::gui::test
