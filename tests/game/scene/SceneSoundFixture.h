#pragma once

// A town scene "main" over a game screen fixture whose application plays
// through the headless mixer, and short sounds written into the level's
// sound folder.

#include "game/scene/Scene.h"
#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "quobel/Sound.h"

#include "game_framework/screens/ScreensTestSupport.h"
#include "support/SoundBytes.h"

#include <memory>
#include <string>

namespace scene_test {

struct SceneSoundFixture : screens_test::GameScreensFixture {
    std::shared_ptr<vanto::quobel_game::vor_lane::Scene> scene =
        std::make_shared<vanto::quobel_game::vor_lane::Scene>("main");

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        vanto::quobel::reset_sound_state();
        auto sounds = std::make_unique<Kivo::DSoundManager>(std::make_shared<platform::HeadlessAudioDevice>());
        sounds->SetCacheFolder(files.Path("cached"));
        app->soundManager = std::move(sounds);
    }
    void TearDown() override
    {
        scene.reset();
        vanto::quobel::reset_sound_state();
        GameScreensFixture::TearDown();
    }
    // A short sound in the level's sound folder; gives its path.
    std::string write_level_sound(const std::string& name)
    {
        const std::string path = "data/game/levels/main/sounds/" + name + ".wav";
        const sound_test::Bytes wav = sound_test::MakeWav({}, sound_test::Pcm16({0, 100, -100, 0}));
        files.Write(path, std::string(wav.begin(), wav.end()));
        return path;
    }
};

} // namespace scene_test
