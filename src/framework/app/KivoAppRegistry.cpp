/*
 * Reads and writes named settings under the application's own key, and reads whole files, with
 * each result passing through the demo stream. The typed helpers convert to and from bytes and end
 * in RegistryWrite or RegistryReadKey, which first try the demo during playback, then use the
 * settings store, and record the outcome when recording. ReadFromRegistry and WriteToRegistry load
 * and save the application's own options with them. SetSettingsFolder must have run before the
 * store is used, and while registryKey is empty settings calls fail or do nothing.
 */
#include <cstring>

#include "framework/app/KivoAppBase.h"
#include "platform/text/CodePage.h"
#include "framework/pak/PakInterface.h"
#include "platform/system/SettingsStore.h"

namespace Kivo {

namespace {
// These codes are cast directly to and from platform::SettingType, so they must keep the values
// stored settings use.
constexpr uint32_t kTypeNumber = 4;
constexpr uint32_t kTypeString = 1;
}  // namespace

void KivoAppBase::SetSettingsFolder(const std::string& folder) {
  settingsStore_ = std::make_unique<platform::SettingsStore>(folder);
}

// One trailing separator is dropped so that keys join cleanly: a registryKey of "Kivo\Game\" gives
// "SOFTWARE\Kivo\Game".
std::string KivoAppBase::RegistryPath() const {
  std::string path = "SOFTWARE\\" + registryKey;
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// Splits at the last backslash, so a value name may carry subkeys: "Scores\Easy\Best" gives the
// name "Best" under the subkey "Scores\Easy".
bool KivoAppBase::LocateValue(const std::string& valueName, std::string& key, std::string& name) const {
  key = RegistryPath();
  const size_t slash = valueName.rfind('\\');
  if (slash == std::string::npos) {
    name = valueName;
  } else {
    key += "\\" + valueName.substr(0, slash);
    name = valueName.substr(slash + 1);
  }
  return true;
}

bool KivoAppBase::RegistryWrite(const std::string& valueName, uint32_t type, const void* data,
                                uint32_t count) {
  if (registryKey.empty()) return false;
  if (playingDemo) {
    // The settings written while shutting down are neither recorded nor
    // replayed: a run may end for reasons no demo holds.
    if (demoStopped || shutdown) return true;
    bool replayed = false;
    // When the demo holds the result, the store is left untouched; otherwise the write goes
    // through for real.
    if (DemoReplayRegistryWrite(replayed)) return replayed;
  }
  std::string key;
  std::string name;
  LocateValue(valueName, key, name);
  const bool ok = settingsStore_->Write(key, name, static_cast<platform::SettingType>(type), data, count);
  // Comes after the write because the demo keeps its success.
  if (recordingDemo && !shutdown) DemoRecordRegistryWrite(ok);
  return ok;
}

bool KivoAppBase::RegistryWriteString(const std::string& valueName, const std::string& value) {
  // The size leaves out the terminating zero.
  return RegistryWrite(valueName, kTypeString, value.data(), static_cast<uint32_t>(value.size()));
}

bool KivoAppBase::RegistryWriteInteger(const std::string& valueName, int32_t value) {
  uint8_t bytes[4];
  const uint32_t u = static_cast<uint32_t>(value);
  // Lowest byte first, whatever the machine's own order: 258 is stored as 02 01 00 00.
  // RegistryReadInteger puts the bytes together the same way.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
  return RegistryWrite(valueName, kTypeNumber, bytes, 4);
}

bool KivoAppBase::RegistryWriteBoolean(const std::string& valueName, bool value) {
  return RegistryWriteInteger(valueName, value ? 1 : 0);
}

void KivoAppBase::RegistryEraseValue(const std::u16string& valueName) {
  if (registryKey.empty()) return;
  std::string key;
  std::string name;
  LocateValue(platform::WideToCp1251(valueName), key, name);
  // The deletion is neither recorded nor replayed.
  settingsStore_->DeleteValue(key, name);
}

bool KivoAppBase::RegistryRead(const std::string& valueName, uint32_t& type, void* data, uint32_t& count) {
  return RegistryReadKey(valueName, type, data, count, *settingsStore_);
}

// On entry count is the room in data, on success the number of bytes read; type is set only on
// success.
bool KivoAppBase::RegistryReadKey(const std::string& valueName, uint32_t& type, void* data, uint32_t& count,
                                  platform::SettingsStore& root) {
  if (registryKey.empty()) return false;
  if (playingDemo) {
    if (demoStopped) return false;
    bool replayed = false;
    if (DemoReplayRegistryRead(replayed, type, data, count)) return replayed;
  }
  std::string key;
  std::string name;
  LocateValue(valueName, key, name);
  platform::SettingType settingType{};
  const bool ok = root.Read(key, name, settingType, data, count);
  if (ok) type = static_cast<uint32_t>(settingType);
  // A failed read is recorded with no bytes, as data then holds nothing meaningful.
  if (recordingDemo) DemoRecordRegistryRead(ok, type, data, ok ? count : 0);
  return ok;
}

bool KivoAppBase::RegistryReadInteger(const std::string& valueName, int32_t& value) {
  uint8_t bytes[4] = {};
  uint32_t count = 4;
  uint32_t type = 0;
  // A value of another type or size counts as missing, and the caller's variable keeps what it
  // had.
  if (!RegistryRead(valueName, type, bytes, count) || type != kTypeNumber || count != 4) return false;
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  value = static_cast<int32_t>(u);
  return true;
}

bool KivoAppBase::RegistryReadBoolean(const std::string& valueName, bool& value) {
  int32_t number = 0;
  if (!RegistryReadInteger(valueName, number)) return false;
  value = number != 0;
  return true;
}

void KivoAppBase::ReadFromRegistry() {
  registryRead = true;
  // The string table may name another key; the present one is the fallback. This must come before
  // the reads, which build their paths from it.
  registryKey = platform::WideToCp1251(GetString("RegistryKey", platform::Cp1251ToWide(registryKey)));
  if (registryKey.empty()) return;
  int32_t value = 0;
  // Volumes are stored as percentages, so 50 becomes 0.5. A missing value leaves the current
  // setting alone.
  if (RegistryReadInteger("MusicVolume", value)) musicVolume = value / 100.0;
  if (RegistryReadInteger("SfxVolume", value)) sfxVolume = value / 100.0;
  if (RegistryReadInteger("Muted", value)) muteCount = value;
  if (RegistryReadInteger("PreferredX", value)) preferredX = value;
  if (RegistryReadInteger("PreferredY", value)) preferredY = value;
  if (RegistryReadInteger("CustomCursors", value)) EnableCustomCursors(value != 0);
  bool flag = false;
  if (RegistryReadBoolean("WaitForVSync", flag)) waitForVSync = flag;
  RegistryReadInteger("InProgress", value);
  // Stays 1 until WriteToRegistry sets it back to 0, so it marks a run that has not saved its
  // settings yet.
  if (!screensaverMode) RegistryWriteInteger("InProgress", 1);
}

void KivoAppBase::WriteToRegistry() {
  RegistryWriteInteger("MusicVolume", static_cast<int32_t>(musicVolume * 100));
  RegistryWriteInteger("SfxVolume", static_cast<int32_t>(sfxVolume * 100));
  // Mutes made automatically, as on focus loss, are not the player's choice and are subtracted:
  // counts of 2 and 1 save 1, counts of 1 and 1 save 0.
  RegistryWriteInteger("Muted", muteCount - autoMuteCount > 0 ? 1 : 0);
  RegistryWriteInteger("PreferredX", preferredX);
  RegistryWriteInteger("PreferredY", preferredY);
  RegistryWriteBoolean("CustomCursors", customCursors);
  RegistryWriteInteger("InProgress", 0);
  RegistryWriteBoolean("WaitForVSync", waitForVSync);
}

bool KivoAppBase::ReadFileToBuffer(const std::string& path, std::vector<uint8_t>& buffer, bool skipDemo) {
  if (playingDemo && !skipDemo) {
    if (demoStopped) return false;
    bool replayed = false;
    if (DemoReplayFileRead(replayed, buffer)) return replayed;
  }
  // Through the archives when they are loaded, else from the disk.
  bool ok = false;
  // Read into a separate vector, so a failure at any step leaves the caller's buffer as it was.
  std::vector<uint8_t> bytes;
  if (PakFileHandle* file = PakFileOpen(path, "rb")) {
    // The size is found by seeking to the end and asking for the position; the file is then
    // rewound for reading. An empty file succeeds with an empty buffer.
    ok = PakFileSeek(file, 0, 2) == 0;
    const int64_t size = ok ? PakFileTell(file) : -1;
    ok = ok && size >= 0 && PakFileSeek(file, 0, 0) == 0;
    if (ok) {
      bytes.resize(static_cast<size_t>(size));
      // The count read decides: a short read is a failed read.
      ok = bytes.empty() || PakFileRead(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    PakFileClose(file);
  }
  if (ok) buffer = std::move(bytes);
  if (recordingDemo && !skipDemo) DemoRecordFileRead(ok, buffer);
  return ok;
}

// Goes to the store without consulting or feeding the demo, as WriteSettingDirect does for
// writing.
bool KivoAppBase::ReadSettingDirect(const std::string& valueName, uint32_t& type, void* data,
                                    uint32_t& count) {
  if (registryKey.empty()) return false;
  std::string key;
  std::string name;
  LocateValue(valueName, key, name);
  platform::SettingType settingType{};
  if (!settingsStore_->Read(key, name, settingType, data, count)) return false;
  type = static_cast<uint32_t>(settingType);
  return true;
}

bool KivoAppBase::WriteSettingDirect(const std::string& valueName, uint32_t type, const void* data,
                                     uint32_t count) {
  if (registryKey.empty()) return false;
  std::string key;
  std::string name;
  LocateValue(valueName, key, name);
  return settingsStore_->Write(key, name, static_cast<platform::SettingType>(type), data, count);
}

}  // namespace Kivo
