// A machine in a temporary directory, the headless backend and an application object,
// so that engine pieces run as they do inside setup-engine; reports are collected
// from standard error.
#pragma once

#include "engine/CommandMap.h"
#include "engine/EngineCommands.h"
#include "engine/SetupApp.h"
#include "engine/Subsystems.h"
#include "engine/VariableTable.h"
#include "platform/gui/Backend.h"
#include "platform/gui/headless/HeadlessBackend.h"
#include "platform/kernel/Machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace engine::testing {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "media");
        platform::kernel::MachineOptions options;
        options.directory = root_ / "machine";
        options.mounts['D'] = root_ / "media";
        platform::kernel::Machine::Open(options);
        backend_ = platform::gui::CreateHeadlessBackend();
        platform::gui::InstallBackend(backend_.get());
        app_ = std::make_unique<SetupApp>(std::vector<std::string>{}, CommandSlice(), AppSubsystems());
        Variables().InitVars({});
        Commands().Build(CommandSlice());
        ::testing::internal::CaptureStderr();
    }

    void TearDown() override {
        ::testing::internal::GetCapturedStderr();
        app_.reset();
        platform::gui::InstallBackend(nullptr);
        std::filesystem::remove_all(root_);
    }

    // What was written to standard error since the last call.
    std::string Reports() {
        std::string text = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        return text;
    }

    std::filesystem::path DriveC() const { return root_ / "machine" / "drive_c"; }
    std::filesystem::path Media() const { return root_ / "media"; }

    static void WriteFile(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    SetupApp& App() { return *app_; }

    // What the application is made of: a bare engine, unless the fixture of a subsystem
    // above adds its own.
    virtual std::span<const CommandEntry> CommandSlice() { return EngineCommands(); }
    virtual Subsystems& AppSubsystems() { return bareSubsystems_; }

private:
    Subsystems bareSubsystems_;
    static inline int counter_ = 0;
    std::filesystem::path root_;
    std::unique_ptr<platform::gui::Backend> backend_;
    std::unique_ptr<SetupApp> app_;
};

}  // namespace engine::testing
