// What the benchmarks that run inside the packed sample game share: a
// scratch install of the packed content with per-user folders of its own,
// and a headless run of the game up to the running town, where the
// benchmarks are measured once before the game is closed.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "game/base/GamePaths.h"
#include "game/app/WizardPlay.h"
#include "game/app/RunGame.h"
#include "game/app/VorlaneApp.h"
#include "game/app/VorlaneScreenSystem.h"
#include "game/base/ControlMovers.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/menu/MainMenuScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "quobel/gui/Events.h"
#include "quobel/AppPaths.h"

namespace town_bench {

namespace fs = std::filesystem;
namespace vl = vanto::quobel_game::vor_lane;

// A scratch install of the packed content, and per-user folders of its own;
// `prefix` names its folder in the temporary folder.
struct Scratch {
  fs::path root;
  explicit Scratch(const std::string& prefix) {
    root = fs::temp_directory_path() /
           (prefix + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path packages = VORLANE_BENCH_PACKAGES;
    fs::create_directories(root / "install" / "packages");
    for (const auto& entry : fs::directory_iterator(packages))
      fs::copy_file(entry.path(), root / "install" / "packages" / entry.path().filename());
    fs::copy(packages.parent_path() / "config", root / "install" / "config", fs::copy_options::recursive);
    for (const char* name : {"data", "config", "runtime"}) fs::create_directories(root / name);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    vanto::quobel::reset_paths();
    vl::reset_user_folders();
    platform::SetInstallFolder((root / "install").string() + "/");
    fs::current_path(root / "install");
  }
  ~Scratch() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(root, ignored);
  }
};

using wizard_play::play_wizard;

// Plays the packed content headless in a scratch install, through the new
// game's character wizard, until the game has run for 20 frames, then hands each frame to `measure` until it answers
// true (false: the town is not ready to be measured yet), and closes the
// game.  The benchmark's main: 1 when the backend does not start or the town
// never ran, otherwise the run's status.
inline int run_in_town(int argc, char** argv, const std::string& scratch_prefix,
                       const std::function<bool(const vl::GameRunView&, vl::Game&)>& measure) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Scratch scratch(scratch_prefix);
  if (!platform::StartBackend("headless")) {
    std::fprintf(stderr, "the headless backend does not start\n");
    return 1;
  }
  platform::SetManualClock(true);
  bool measured = false;
  int running_frames = 0;
  vl::RunOptions options;
  options.logos = false;
  options.on_frame = [&](const vl::GameRunView& view, long) {
    if (measured) return;
    play_wizard(view);
    vl::VorlaneScreenSystem* screens = view.app.vorlane_screen_system();
    vl::GameSession* session = screens ? screens->game_session() : nullptr;
    auto* game = session ? dynamic_cast<vl::Game*>(session->game().get()) : nullptr;
    running_frames = game && game->running ? running_frames + 1 : 0;
    if (running_frames < 20 || !measure(view, *game)) return;
    measured = true;
    platform::headless::InjectClose();
  };
  options.frames = 20000;  // a run that never reaches the town still ends
  const int status = vl::run_game(options);
  platform::SetManualClock(false);
  platform::StopBackend();
  benchmark::Shutdown();
  if (!measured) {
    std::fprintf(stderr, "the town never ran\n");
    return 1;
  }
  return status;
}

}  // namespace town_bench
