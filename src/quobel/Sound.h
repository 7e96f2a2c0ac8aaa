#pragma once

// Sound effects and music through the application's sound manager and
// music interface.  Loaded sound ids are counted (a file loaded twice is
// loaded once and released with its last user), playing instances get play
// ids (never 0) so that callers can stop or query their own sound, and a
// file that failed to load is remembered and not tried again.
//
// A caller that asks for a stand-in gets, for every missing file, the id of
// one silent sound kept under the per-user folder; nothing is written next
// to the missing file.
//
// load_sound and release_sound may be called from any thread; the rest
// belongs to the main thread.

#include <string>

namespace vanto::quobel {

inline constexpr int invalid_sound_id = -1;
inline constexpr int invalid_play_id = 0;
inline constexpr int invalid_music_id = -1;

// The file name's folder and name without extension are loaded (the sound
// manager tries the extensions).  -1 when it does not load; with
// `create_if_missing` the silent sound's id instead, and a "can't load
// sound" line when not even that one loads.
int load_sound(const std::string& file_name, bool create_if_missing = false);
// One use less; the sound manager releases the id with its last use.
void release_sound(int sound_id);
// How many uses the id has (0 when it is not loaded).
int sound_use_count(int sound_id);

// A play id, or 0 when the id is -1 or no channel is free.  Finished
// sounds are released first.
int play_sound(int sound_id, bool looping = false);
// load_sound, then play_sound; the loaded id stays in use.
int play_sound(const std::string& file_name, bool looping, bool create_if_missing);
void stop_sound(int play_id);
bool is_sound_playing(int play_id);
void set_sound_position(int play_id, float seconds);
void fade_in_sound(int play_id, double speed);
void fade_out_sound(int play_id, bool stop, double speed);
double sound_length(int sound_id);
// Releases every playing instance that has finished.
void release_non_playing();
void set_sfx_volume(int percent);
void set_music_volume(int percent);

// Writes a 50-byte silent WAV file (22050 Hz, 16-bit mono, two samples)
// unless the file exists; its folders are created.  False when it could not
// be written.
bool create_empty_wav(const std::string& file_name);
// The silent sound's file: "cached/silent.wav" under the product path, or
// under the per-user runtime folder while there is none.
std::string silent_sound_path();

// -1 without an application, a music interface or a successful load.
int load_music(const std::string& file_name);
void unload_music(int music_id);
void play_music(int music_id, int offset, bool no_loop);
bool is_music_playing(int music_id);
void fade_out_music(int music_id, bool stop, double speed);

// The play id the next played sound gets (0 becomes 1).
void set_next_play_id(int play_id);

// Forgets every id, play id and failed name (the application's sound
// manager is not told).
void reset_sound_state();

} // namespace vanto::quobel
