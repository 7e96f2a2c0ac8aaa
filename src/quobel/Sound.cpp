/*
 * Maps integer ids to the application's sound manager and music interface. A file name goes
 * through load_sound, which normalizes it, skips names that failed before, falls back to a silent
 * file on request and counts one use. play_sound turns the resulting id into a running instance
 * stored under a play id, by which the stop, fade and query calls find it again. Instances leave
 * that map through stop_sound or release_non_playing, and the latter runs at the start of each
 * play. All of this shares one SoundState; without an application, loading and playing return the
 * invalid ids.
 */
#include "quobel/Sound.h"

#include "framework/app/KivoAppBase.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "platform/files/Folders.h"
#include "quobel/AppPaths.h"
#include "quobel/xml/Document.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/Fallbacks.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

namespace vanto::quobel {

namespace {

// The lock is held while a sound is loaded, released or counted, and silent_id changes under it
// too. The playing map and the two id counters are used by the play and music functions without
// it, which is why those belong to one thread.
struct SoundState {
    std::recursive_mutex lock; // loaded and failed
    std::map<int, int> loaded; // sound id -> uses
    std::set<std::string> failed;
    int silent_id = invalid_sound_id;
    std::map<int, Kivo::SoundInstance*> playing;
    int next_play_id = 1;
    int next_music_id = 0;
};

SoundState& state()
{
    // Built on first use, so it does not depend on the initialization order of other globals.
    static SoundState s;
    return s;
}

Kivo::SoundManager* sounds() { return Kivo::gApp ? Kivo::gApp->soundManager.get() : nullptr; }
Kivo::MusicInterface* music() { return Kivo::gApp ? Kivo::gApp->musicInterface.get() : nullptr; }

Kivo::SoundInstance* instance_of(int play_id)
{
    auto& playing = state().playing;
    const auto it = playing.find(play_id);
    return it == playing.end() ? nullptr : it->second;
}

// The name with "\" separators, as the failed names are kept.
std::string sound_name(const std::string& file_name)
{
    std::string name = file_name;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The folder and the name without extension, "\" separated.
std::string sound_base(const std::string& name)
{
    // For example "snd\click.ogg" becomes "snd\click". The dot is searched in the file part only,
    // so a folder such as "v1.2" keeps its name.
    const std::size_t slash = name.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file.erase(dot);
    return folder.empty() ? file : folder + "\\" + file;
}

// The silent sound's id, loading it first when no one uses it.
int silent_sound(Kivo::SoundManager& manager)
{
    SoundState& s = state();
    // The remembered id counts only while it still has uses: after its last release it went back
    // to the manager, and the sound must be loaded again.
    if (s.silent_id != invalid_sound_id && s.loaded.count(s.silent_id))
        return s.silent_id;
    const std::string path = silent_sound_path();
    create_empty_wav(path);
    ScopeProfiler scope("LoadSound");
    // Cuts the four characters of ".wav", since LoadSound is given names without an extension.
    s.silent_id = manager.LoadSound(path.substr(0, path.size() - 4));
    return s.silent_id;
}

// Low byte first, as WAV files need on any host: 22050 is 0x5622 and is stored as 22 56.
void put_u16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t v)
{
    put_u16(at, static_cast<std::uint16_t>(v));
    put_u16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

std::string silent_sound_path()
{
    const std::string product = product_path();
    const std::string folder = product.empty() ? platform::RuntimeFolder() + "/vorlane-" : product;
    return folder + "cached/silent.wav";
}

bool create_empty_wav(const std::string& file_name)
{
    ScopeProfiler scope("create_empty_wav()");
    if (vanto::file_exists(file_name))
        return true;
    create_directories(file_name);
    // The size is 12 bytes of RIFF header, 8 + 18 of format chunk, 8 of data header and 4 of
    // samples. The samples are never written: the initializer leaves them zero, which is silence.
    std::uint8_t bytes[50] = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header: 50 - 8 = 42.
    put_u32(bytes + 4, 42);
    std::copy_n("WAVEfmt ", 8, bytes + 8);
    put_u32(bytes + 16, 18);
    put_u16(bytes + 20, 1);
    put_u16(bytes + 22, 1);
    // The byte rate follows from the sample rate: 22050 samples of 2 bytes are 44100 bytes per
    // second. Changing one field means changing the other.
    put_u32(bytes + 24, 22050);
    put_u32(bytes + 28, 44100);
    put_u16(bytes + 32, 2);
    put_u16(bytes + 34, 16);
    put_u16(bytes + 36, 18);
    std::copy_n("data", 4, bytes + 38);
    put_u32(bytes + 42, 4);
    return xml::write_file_replacing(file_name, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

int load_sound(const std::string& file_name, bool create_if_missing)
{
    ScopeProfiler scope("load_sound()");
    SoundState& s = state();
    std::lock_guard guard(s.lock);
    Kivo::SoundManager* manager = sounds();
    if (!manager)
        return invalid_sound_id;
    const std::string name = sound_name(file_name);

    int id = invalid_sound_id;
    // A remembered failure skips the manager until reset_sound_state. The key keeps the extension
    // although the load does not, so "a.ogg" and "a.wav" fail separately.
    if (!s.failed.count(name)) {
        ScopeProfiler load_scope("LoadSound");
        id = manager->LoadSound(sound_base(name));
        if (id == invalid_sound_id)
            s.failed.insert(name);
    }
    if (id == invalid_sound_id && create_if_missing) {
        note_fallback("sound", name);
        id = silent_sound(*manager);
        // Reported only when not even the stand-in plays.
        if (id == invalid_sound_id)
            warning_log().line() << "can't load sound: " << name << " num loaded sources: " << manager->GetNumSounds()
                                 << std::endl;
    }
    if (id != invalid_sound_id)
        ++s.loaded[id];
    return id;
}

void release_sound(int sound_id)
{
    if (sound_id == invalid_sound_id)
        return;
    SoundState& s = state();
    std::lock_guard guard(s.lock);
    const auto it = s.loaded.find(sound_id);
    // With two uses the first release only lowers the count to 1; the second reaches 0, drops the
    // entry and goes on to the manager. An id without an entry is passed to the manager directly.
    if (it != s.loaded.end() && --it->second > 0)
        return;
    if (it != s.loaded.end())
        s.loaded.erase(it);
    if (Kivo::SoundManager* manager = sounds())
        manager->ReleaseSound(static_cast<unsigned>(sound_id));
}

int sound_use_count(int sound_id)
{
    SoundState& s = state();
    std::lock_guard guard(s.lock);
    const auto it = s.loaded.find(sound_id);
    return it == s.loaded.end() ? 0 : it->second;
}

int play_sound(int sound_id, bool looping)
{
    ScopeProfiler scope("play_sound(Int loaded_sound_id)");
    // Finished instances are given back first so that their channels can serve this sound.
    release_non_playing();
    Kivo::SoundManager* manager = sounds();
    if (sound_id == invalid_sound_id || !manager)
        return invalid_play_id;
    Kivo::SoundInstance* sound = nullptr;
    {
        ScopeProfiler get_scope("GetSoundInstance");
        sound = manager->GetSoundInstance(static_cast<unsigned>(sound_id));
    }
    if (!sound)
        return invalid_play_id;
    SoundState& s = state();
    // Counting up from -1 arrives at 0, which means "no sound", so 1 is used instead.
    if (s.next_play_id == invalid_play_id)
        s.next_play_id = 1;
    // The next id is computed unsigned because overflow of a signed int is undefined; 2147483647
    // is followed by -2147483648.
    const int play_id = s.next_play_id;
    // Wraps from the largest id to the smallest, never through 0 as a result.
    s.next_play_id = static_cast<int>(static_cast<unsigned>(play_id) + 1u);
    sound->Play(looping, false);
    // From here the map holds the instance until it is stopped or found finished; a looping one
    // stays until it is stopped.
    s.playing[play_id] = sound;
    return play_id;
}

int play_sound(const std::string& file_name, bool looping, bool create_if_missing)
{
    ScopeProfiler scope("play_sound(const std::string& fname)");
    const int id = load_sound(file_name, create_if_missing);
    if (id == invalid_sound_id) {
        // Nothing plays where the sound was asked for.
        if (sounds() != nullptr)
            note_fallback("sound", sound_name(file_name));
        return invalid_play_id;
    }
    return play_sound(id, looping);
}

void stop_sound(int play_id)
{
    auto& playing = state().playing;
    const auto it = playing.find(play_id);
    if (it == playing.end())
        return;
    // The entry must go together with the release, or a later call with this play id would reach a
    // released instance.
    it->second->Stop();
    it->second->Release();
    playing.erase(it);
}

bool is_sound_playing(int play_id)
{
    Kivo::SoundInstance* sound = instance_of(play_id);
    return sound && sound->IsPlaying();
}

void set_sound_position(int play_id, float seconds)
{
    if (Kivo::SoundInstance* sound = instance_of(play_id))
        sound->SetPosition(seconds);
}

void fade_in_sound(int play_id, double speed)
{
    if (Kivo::SoundInstance* sound = instance_of(play_id))
        sound->FadeIn(speed);
}

void fade_out_sound(int play_id, bool stop, double speed)
{
    // The entry stays in the map even when the fade ends in a stop; a later release_non_playing
    // removes it once it no longer plays.
    if (Kivo::SoundInstance* sound = instance_of(play_id))
        sound->FadeOut(stop, speed, false);
}

double sound_length(int sound_id)
{
    Kivo::SoundManager* manager = sounds();
    return manager && sound_id != invalid_sound_id ? manager->GetSampleLength(sound_id) : 0.0;
}

void release_non_playing()
{
    ScopeProfiler scope("release_non_playing()");
    auto& playing = state().playing;
    for (auto it = playing.begin(); it != playing.end();) {
        if (it->second->IsPlaying()) {
            ++it;
            continue;
        }
        it->second->Release();
        // Continues from the iterator that erase returns, as the erased one is no longer valid.
        it = playing.erase(it);
    }
}

void set_sfx_volume(int percent)
{
    // Converts percent to a fraction, 50 to 0.5, without clamping.
    if (Kivo::gApp)
        Kivo::gApp->SetSfxVolume(percent / 100.0);
}

void set_music_volume(int percent)
{
    if (Kivo::gApp)
        Kivo::gApp->SetMusicVolume(percent / 100.0);
}

int load_music(const std::string& file_name)
{
    Kivo::MusicInterface* player = music();
    SoundState& s = state();
    // The id is used up only by a successful load, so a failed one offers the same number again
    // next time.
    if (!player || !player->LoadMusic(s.next_music_id, file_name))
        return invalid_music_id;
    return s.next_music_id++;
}

void unload_music(int music_id)
{
    if (Kivo::MusicInterface* player = music())
        player->UnloadMusic(music_id);
}

void play_music(int music_id, int offset, bool no_loop)
{
    if (Kivo::MusicInterface* player = music())
        player->PlayMusic(music_id, offset, no_loop);
}

bool is_music_playing(int music_id)
{
    Kivo::MusicInterface* player = music();
    return player && player->IsPlaying(music_id);
}

void fade_out_music(int music_id, bool stop, double speed)
{
    if (Kivo::MusicInterface* player = music())
        player->FadeOut(music_id, stop, speed);
}

void set_next_play_id(int play_id) { state().next_play_id = play_id == invalid_play_id ? 1 : play_id; }

void reset_sound_state()
{
    // Ids held by callers are stale afterwards: play ids start at 1 again, so an old one may come
    // to name a new sound.
    SoundState& s = state();
    std::lock_guard guard(s.lock);
    s.loaded.clear();
    s.failed.clear();
    s.silent_id = invalid_sound_id;
    s.playing.clear();
    s.next_play_id = 1;
    s.next_music_id = 0;
}

} // namespace vanto::quobel
