// Helpers shared by the settings tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "os/os.h"

namespace testsupport {

// Records every message box while alive, so none is shown.
struct MessageLog {
    std::vector<os::MessageBoxCall> calls;
    MessageLog() {
        os::SetMessageBoxRecorder([this](const os::MessageBoxCall& call) { calls.push_back(call); });
    }
    ~MessageLog() { os::SetMessageBoxRecorder({}); }
};

// Points the registry at a fresh, empty configuration folder for one test.
struct ConfigFolder {
    std::filesystem::path path;
    std::string saved;
    ConfigFolder() {
        const char* base = std::getenv("XDG_CONFIG_HOME");
        saved = base ? base : "";
        std::filesystem::path parent =
            (base && *base) ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        path = parent / ("case-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(path);
        setenv("XDG_CONFIG_HOME", path.string().c_str(), 1);
    }
    ~ConfigFolder() {
        std::filesystem::remove_all(path);
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
    std::filesystem::path RegistryFile() const { return path / "Quorvane" / "Tindervale" / "registry.reg"; }
};

}  // namespace testsupport
