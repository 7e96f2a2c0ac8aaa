#pragma once

// A sound manager for the screens' tests that loads every name it is asked
// for and records, in order, the file name (without folder and extension)
// of every sound that starts playing.  Nothing reaches an audio device.

#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "framework/support/NullSoundManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scene_test {

class RecordingSounds : public Kivo::testing::NullSoundManager {
public:
    int LoadSound(const std::string& name) override
    {
        const std::size_t slash = name.find_last_of("\\/");
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        for (const auto& [id, known] : names_)
            if (known == file)
                return id;
        const int id = static_cast<int>(names_.size()) + 1;
        names_[id] = file;
        return id;
    }
    bool LoadSoundAt(unsigned id, const std::string& name) override
    {
        names_[static_cast<int>(id)] = name;
        return true;
    }
    double GetSampleLength(int) override { return 0.1; }
    Kivo::SoundInstance* GetSoundInstance(unsigned id) override
    {
        const auto known = names_.find(static_cast<int>(id));
        instances_.push_back(std::make_unique<Instance>(*this, known == names_.end() ? "?" : known->second));
        return instances_.back().get();
    }
    int GetFreeSoundId() override { return static_cast<int>(names_.size()) + 1; }
    int GetNumSounds() override { return static_cast<int>(names_.size()); }
    void GetChannelStats(int& total, int& free, int& playing) override
    {
        total = 32;
        free = 32;
        playing = 0;
    }

    // The sounds started so far, in order.
    std::vector<std::string> played;
    // When set, each sound started is also written there as "sound NAME",
    // among whatever else that log records.
    std::vector<std::string>* log = nullptr;

private:
    // Plays for no time: it is finished as soon as it started.
    class Instance : public Kivo::SoundInstance {
    public:
        Instance(RecordingSounds& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
        void Release() override { released_ = true; }
        void SetBaseVolume(double) override {}
        void SetBasePan(int) override {}
        void FadeOut(bool, double, bool) override {}
        void FadeIn(double) override {}
        void SetAutoRelease(bool) override {}
        void SetPosition(float) override {}
        double GetLength() override { return 0.1; }
        void AdjustPitch(double) override {}
        void SetVolume(double) override {}
        void SetPan(int) override {}
        bool Play(bool, bool) override
        {
            owner_.played.push_back(name_);
            if (owner_.log != nullptr)
                owner_.log->push_back("sound " + name_);
            return true;
        }
        void Stop() override {}
        bool IsPlaying() override { return false; }
        bool IsReleased() override { return released_; }
        double GetVolume() override { return 1.0; }
        void Update() override {}

    private:
        RecordingSounds& owner_;
        std::string name_;
        bool released_ = false;
    };

    std::map<int, std::string> names_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

} // namespace scene_test
