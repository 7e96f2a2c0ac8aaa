#pragma once

// A headless application on the manual clock, with its settings and its
// single-instance lock in a fresh temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/app/KivoAppBase.h"
#include "framework/util/PathUtil.h"
#include "platform/Backend.h"
#include "platform/system/Clock.h"
#include "platform/window/Events.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"

namespace Kivo::testing {

class TestApp : public KivoAppBase {
 public:
  explicit TestApp(const std::string& folder) {
    SetSettingsFolder(folder + "/settings");
    singleInstanceFolder = folder;
    companyName = "Tarvik";
    productName = "AppTest";
    registryKey = "Tarvik\\AppTest";
  }
  void DoExit(int code) override {
    exitCode = code;
    shutdown = true;
  }
  void LoadingThreadProc() override { loadingRan = true; }
  void LoadingThreadCompleted() override { ++completions; }
  void LostFocus() override { ++focusLosses; }
  bool DrawDirtyStuff() override {
    ++drawCalls;
    return KivoAppBase::DrawDirtyStuff();
  }
  int drawCalls = 0;

  int exitCode = -1;
  bool loadingRan = false;
  int completions = 0;
  int focusLosses = 0;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetManualClock(true);
    ASSERT_TRUE(platform::StartBackend("headless"));
    platform::headless::ResetRecords();
    platform::ClearEvents();
    folder = platform::CreateTempFolder("kivo-app");
    // The user's data folder (an application's start makes its own folder
    // there) lies in the test's folder.
    const char* home = std::getenv("XDG_DATA_HOME");
    savedHome_ = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("XDG_DATA_HOME", (folder + "share").c_str(), 1);
    savedAppData_ = GetAppDataFolder();
  }
  void TearDown() override {
    platform::ClearEvents();
    platform::StopBackend();
    platform::SetManualClock(false);
    platform::DeleteTree(folder);
    SetAppDataFolder(savedAppData_);
    if (savedHome_)
      setenv("XDG_DATA_HOME", savedHome_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

  // Runs framework steps without moving the clock; returns the updates run.
  static int RunSteps(KivoAppBase& app, int steps) {
    const int before = app.updateCount;
    for (int i = 0; i < steps && !app.shutdown; ++i) app.UpdateAppStep(nullptr);
    return app.updateCount - before;
  }

  // Moves the clock in 1 ms ticks, stepping the application after each.
  static void RunFor(KivoAppBase& app, int ms) {
    for (int i = 0; i < ms && !app.shutdown; ++i) {
      platform::AdvanceManualClock(1);
      for (int s = 0; s < 4; ++s) app.UpdateAppStep(nullptr);
    }
  }

  std::string folder;

 private:
  std::optional<std::string> savedHome_;
  std::string savedAppData_;
};

// The same with the application-data folder in the test's folder ("data/"),
// restored afterwards.
class AppDataTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    saved_ = GetAppDataFolder();
    // Where an application's start puts it: the user's data folder, then
    // the company's and the product's names.
    data = folder + "share/Tarvik/AppTest/";
    platform::MakeFolders(data);
    SetAppDataFolder(data);
  }
  void TearDown() override {
    SetAppDataFolder(saved_);
    AppTest::TearDown();
  }

  std::string data;

 private:
  std::string saved_;
};

}  // namespace Kivo::testing
