/*
 * Builds the application object, takes it from start-up through the run to teardown, and supplies
 * the sound, dialog, text and URL services that games call on it. The constructor registers the
 * object with the framework's global hooks, Init prepares settings, demo, window and sound in a
 * fixed order, and Start runs the main loop and then reports statistics. Shutdown may be asked for
 * at several points; it sets a flag that Init and Start test, so a start that was called off stops
 * early. The destructor calls Shutdown itself, then frees what the object owns in dependency order
 * and takes back the global hooks.
 */
#include "framework/app/KivoAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/SysFont.h"

#include <cstdio>
#include <cstdlib>

#include "framework/app/AppDisplay.h"
#include "framework/app/DebugOverlays.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/DDImage.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageLinkCache.h"
#include "framework/pak/PakInterface.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/MTRand.h"
#include "framework/util/PathUtil.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/text/CodePage.h"
#include "platform/system/DebugOutput.h"
#include "platform/files/Folders.h"
#include "platform/system/SettingsStore.h"
#include "platform/system/HostLog.h"
#include "platform/system/VersionNote.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/Url.h"
#include "platform/audio/AudioDevice.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

namespace Kivo {

// Set first thing in the constructor and cleared last in the destructor. The image factory reads
// it at call time and copes with null.
KivoAppBase* gApp = nullptr;

namespace {

// Narrow text is taken as Windows-1251, not UTF-8. The instance lock and the notify message both
// take the product name through here, so their names follow the same conversion.
std::u16string Wide(const std::string& text) { return platform::Cp1251ToWide(text); }

// 32 x 32 hands as text: '#' outline (black), '.' inside (white), ' ' clear.
constexpr const char* kPointingHand[] = {
    "", "", "", "",
    "          ##",
    "         #..#",
    "         #..#",
    "         #..#",
    "         #..###",
    "         #..#..###",
    "         #..#..#..##",
    "      ## #..#..#..#.#",
    "     #..##..#..#..#..#",
    "     #...#.........#.#",
    "      #..#...........#",
    "      #..............#",
    "       #.............#",
    "       #............#",
    "        #...........#",
    "        #..........#",
    "         #.........#",
    "         ###########",
};
// Shown while dragging; the pointing hand above serves otherwise.
constexpr const char* kOpenHand[] = {
    "", "", "", "",
    "            ## ##",
    "         ####..#..##",
    "        #..#..#..#..#",
    "        #..#..#..#..#",
    "         #..#..#..#..#",
    "         #..#..#..#..#",
    "      ## #...........#",
    "     #..##...........#",
    "     #...#..........#",
    "      #.............#",
    "       #............#",
    "       #...........#",
    "        #..........#",
    "         #........#",
    "         ##########",
};

// Shared-image records still referenced when the application ends; never
// freed, so that late releases stay harmless.
std::vector<std::unique_ptr<SharedImage>>& OrphanedSharedImages() {
  // The vector lives on the heap behind a static pointer, so static destruction at process exit
  // does not run its destructor and the records stay valid to the end.
  static auto* orphans = new std::vector<std::unique_ptr<SharedImage>>();
  return *orphans;
}

// Turns the text rows into the two bit planes of a monochrome cursor: AND 1 with XOR 0 leaves the
// screen as it is, AND 0 with XOR 0 is black, AND 0 with XOR 1 is white. N must not exceed 32;
// rows below the last one given stay clear.
template <size_t N>
platform::Cursor HandFromRows(const char* const (&rows)[N], platform::Point hotSpot) {
  platform::CursorPlane andPlane;
  platform::CursorPlane xorPlane;
  // Both fills together make the whole cursor transparent, so blanks and short or empty rows need
  // no further work.
  andPlane.fill(0xFF);
  xorPlane.fill(0x00);
  for (size_t y = 0; y < N; ++y) {
    // A row ends at its terminator or after 32 columns, whichever comes first.
    for (size_t x = 0; rows[y][x] != 0 && x < 32; ++x) {
      const char c = rows[y][x];
      if (c == ' ') continue;
      // Four bytes make a row and the leftmost pixel is the highest bit. The '#' at x 10, y 4 of
      // the pointing hand goes to byte 4 * 4 + 10 / 8 = 17, bit 0x80 >> 2 = 0x20.
      const size_t byte = y * 4 + x / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      andPlane[byte] = static_cast<uint8_t>(andPlane[byte] & ~bit);
      if (c == '.') xorPlane[byte] = static_cast<uint8_t>(xorPlane[byte] | bit);
    }
  }
  return platform::Cursor::FromPlanes(andPlane, xorPlane, hotSpot);
}

// The hot spots are pixels within the pictures: 11, 4 is on the tip of the pointing finger.
platform::Cursor MakeHandCursor(bool dragging) {
  return dragging ? HandFromRows(kOpenHand, platform::Point{15, 10})
                  : HandFromRows(kPointingHand, platform::Point{11, 4});
}

}  // namespace

// Does only what needs no window, settings or command line; those wait for Init. The global hooks
// registered here hold a pointer to this object, and the destructor has to take them back.
KivoAppBase::KivoAppBase() {
  gApp = this;
  // Paired with the unload at the end of Shutdown.
  ImageLib::LoadJPEG2000Codec();
  LinkTransfersToDemo();
  gWidgetApp = this;
  SetAppImageServices(this);
  // Every failed Direct3D call leaves its text in the settings.
  SetD3DErrorSink([this](const std::string& text) { RegistryWriteString("Test3D\\RuntimeError", text); });
  SetFontHost(this);
  // Textures and sub-images of image links are display images.
  ImageLinkCache::Instance().SetImageFactory(
      []() -> MemoryImage* { return new DDImage(gApp != nullptr ? gApp->GetDDInterface() : nullptr); });
  TriangleRasteriser::FillTable();
  constructionTick = platform::TickCount();
  lastDrawTick = platform::TickCount();
  nextDrawTick = lastDrawTick;
  startDirectory = platform::ExecutableFolder();
  if (startDirectory.size() > 256) startDirectory.resize(256);
  productVersion = GetProductVersion(platform::ExecutablePath());
  // Default texts by id. SetString replaces one, and GetString falls back to its caller's text for
  // ids that are not here.
  localizedStrings = {
      {"DIALOG_BUTTON_OK", u"OK"},
      {"DIALOG_BUTTON_CANCEL", u"CANCEL"},
      {"UPDATE_CHECK_TITLE", u"Update Check"},
      {"UPDATE_CHECK_BODY", u"Checking if there are any updates available for this product ..."},
      {"UP_TO_DATE_TITLE", u"Up to Date"},
      {"UP_TO_DATE_BODY", u"There are no updates available for this product at this time."},
      {"NEW_VERSION_TITLE", u"New Version"},
      {"NEW_VERSION_BODY",
       u"There is an update available for this product.  Would you like to visit the web site to "
       u"download it?"},
  };
  widgetManager = std::make_unique<WidgetManager>(this);
  settingsStore_ = std::make_unique<platform::SettingsStore>();
  instanceLock_ = std::make_unique<platform::SingleInstance>();
  resourceManager = std::make_unique<ResourceManager>(this);
}

KivoAppBase::~KivoAppBase() {
  // The sink captures this object and writes through its settings store, so it goes before
  // anything is taken down.
  SetD3DErrorSink(nullptr);
  for (auto& drawer : cursorDrawers) drawer.reset();
  // Called from a destructor, this runs the Shutdown of this class, and the hooks inside it are
  // the empty ones declared here. A derived application that relies on its own PreShutdownHook
  // must have been shut down before. After an earlier Shutdown the call returns at once.
  Shutdown();
  // The loading thread must have ended before the resources and images below are freed.
  WaitForLoadingThread();
  resourceManager.reset();
  if (cursorThread_.Id() != 0) cursorThread_.Join();
  // Has to come before the display is released, since the value is asked of it.
  if (threeDChanged && display) RegistryWriteBoolean("Is3D", display->Is3DAccelerated());
  // Dialogs still open belong to the application. They are deleted directly here, after leaving
  // the widget manager, so that it keeps no pointer to them.
  for (Dialog* dialog : dialogList) {
    widgetManager->RemoveWidget(dialog);
    delete dialog;
  }
  dialogs.clear();
  dialogList.clear();
  // Widgets still queued go before the manager that may hold them.
  updateDepth = 0;
  ProcessSafeDeleteList();
  widgetManager.reset();
  overlays.reset();
  {
    platform::RecursiveLockGuard guard(ImageLock());
    // The image is deleted in either case. A record with no users left is freed by the clear
    // below; one still in use moves to the orphans first.
    for (auto& entry : sharedImages) {
      delete entry.second->image;
      entry.second->image = nullptr;
      // A reference still held elsewhere lets go of its record later: the
      // record outlives the application, empty.
      if (entry.second->useCount.load() > 0) OrphanedSharedImages().push_back(std::move(entry.second));
    }
    sharedImages.clear();
  }
  // The display goes last among the images' owners: its own images leave
  // the registry as it is taken down.
  if (DDInterface* dd = GetDDInterface()) {
    dd->SetCursorDrawer(nullptr);
  }
  display.reset();
  // Music and sounds go before the application drops its share of the audio device they play
  // through.
  musicInterface.reset();
  soundManager.reset();
  audioDevice.reset();
  mainWindow.Destroy();
  if (loadingThread_.Id() != 0) loadingThread_.Join();
  // Both worker threads have been joined by now, so neither can add to the recording while it is
  // put in place.
  WriteDemoFile();
  // Held until the demo file is written, so that with the single-instance rule on, another copy
  // does not start while this one is still finishing.
  instanceLock_.reset();
  if (gWidgetApp == this) gWidgetApp = nullptr;
  // Tests gApp, so it must stay ahead of the line that clears it.
  if (gApp == this) ImageLinkCache::Instance().SetImageFactory(nullptr);
  if (GetFontHost() == this) SetFontHost(nullptr);
  SetAppImageServices(nullptr);
  if (gApp == this) gApp = nullptr;
}

// The order matters throughout: each step uses what the ones before it set up. Hooks, the command
// line and window creation may all shut the application down, hence the repeated tests of the
// flag.
void KivoAppBase::Init() {
  mainThreadId = platform::CurrentThreadId();
  if (shutdown) return;
  InitHook();
  // Read ahead of the command line, so that an option can override a stored setting.
  ReadFromRegistry();
  // Demos, screenshots, the image dump and the music cache go to the
  // user's data folder, below the company's and the product's names.
  if (const std::string root = platform::UserDataFolder(); !root.empty()) {
    std::string folder = root + "/";
    for (const std::string* part : {&companyName, &productName})
      if (!part->empty()) folder += *part + "/";
    platform::MakeFolders(folder);
    SetAppDataFolder(folder);
  }
  // Needs the application-data folder set just above, which goes in front of a relative name.
  demoFileName = MakeDemoPathAbsolute(demoFileName);
  if (!commandLineParsed) ParseCommandLine();
  if (shutdown) return;
  if (recordingDemo) BeginDemoRecording();
  // Must precede the lock below: a screen saver may run beside another copy.
  if (screensaverMode) singleInstance = false;
  // A hook that returns true has dealt with the directory itself. The relative name main.pak below
  // is looked up after this.
  if (!ChangeDirHook(startDirectory)) platform::SetCurrentDirectory(startDirectory);
  if (PakInterfaceBase* pak = GetPakInterface()) pak->AddPakFile("main.pak", "");
  notifyMessage = platform::RegisterMessage(u"Notify" + Wide(productName));
  // Only the result Second ends this start; with any other result the game carries on.
  if (singleInstance &&
      instanceLock_->Acquire(Wide(productName), singleInstanceFolder) ==
          platform::SingleInstance::Result::Second) {
    const std::string line = "The game is already running (its lock is " +
                             (singleInstanceFolder.empty() ? platform::RuntimeFolder() : singleInstanceFolder) +
                             "/" + platform::SingleInstance::LockFileName(Wide(productName)) +
                             "): this start brings it to the front and ends";
    platform::LogHostMessage(line);
    vanto::warning_log().line() << line << std::endl;
    NotifyOtherInstances();
    if (shutdown) return;
  }
  // The seed for a live run. Reading a demo may replace it, which is why the C runtime's generator
  // is seeded only after that.
  randomSeed = platform::TickCount();
  SRand(randomSeed);
  if (playingDemo) {
    std::string error;
    if (!ReadDemoFile(error)) {
      // Cleared before the message appears, so the popup and the exit run as live and not as part
      // of a replay.
      playingDemo = false;
      DemoLog("demo playback cannot start: " + error);
      Popup(error);
      // Nothing was replayed: the run must not pass for a replay.
      DoExit(1);
      // Reached only when DoExit has been replaced by one that returns.
      return;
    }
  }
  // The C runtime's generator follows the demo's seed as well.
  std::srand(randomSeed);
  handCursor = MakeHandCursor(false);
  dragHandCursor = MakeHandCursor(true);
  PreDisplayHook();
  widgetManager->SetMouseRects(Rect(0, 0, width, height), Rect(0, 0, width, height));
  CreateMainWindow();
  if (shutdown) return;
  if (playingDemo) DemoReadDisplayState();
  // An application may have supplied its own manager earlier. Creating one here also opens the
  // audio device, so the music interface must come afterwards: without a device it is the silent
  // one.
  if (!soundManager) soundManager = CreateSoundManager();
  // Sends the stored level to the manager, which did not exist when the settings were read.
  SetSfxVolume(sfxVolume);
  musicInterface.reset(CreateMusicInterface());
  SetMusicVolume(musicVolume);
  if (screensaverMode) SetCursor(11);
  PostInitHook();
  initialized = true;
}

// Blocks until the main loop ends. The window is shown only now, after Init has finished, and the
// settings are saved last, after the terminate hook has had its chance to change them.
void KivoAppBase::Start() {
  if (shutdown) return;
  StartCursorThread();
  if (autoStartLoadingThread) StartLoadingThread();
  if (mainWindow.IsOpen()) mainWindow.Show(true);
  running = true;
  lastInputTick = lastTimerTick = platform::TickCount();
  runStartTick_ = lastInputTick;
  MainLoop();
  updateDepth = 0;
  ProcessSafeDeleteList();
  running = false;
  // Loading may outlast the loop; the figures and the terminate hook wait for it.
  WaitForLoadingThread();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
  // gives 0x200, or 512 ms.
  const uint32_t ms = platform::TickCount() - runStartTick_;
  char line[128];
  std::snprintf(line, sizeof line, "Seconds       = %g\r\n", ms / 1000.0);
  platform::WriteDebugOutput(line);
  std::snprintf(line, sizeof line, "Sleep Count   = %d\r\n", sleepCount);
  platform::WriteDebugOutput(line);
  std::snprintf(line, sizeof line, "Update Count  = %d\r\n", updateCount);
  platform::WriteDebugOutput(line);
  std::snprintf(line, sizeof line, "Draw Count    = %d\r\n", drawCount.load());
  platform::WriteDebugOutput(line);
  std::snprintf(line, sizeof line, "Draw Time     = %d\r\n", drawTimeTotal);
  platform::WriteDebugOutput(line);
  std::snprintf(line, sizeof line, "Screen Blt    = %d\r\n", screenBltTime);
  platform::WriteDebugOutput(line);
  // Avoids a division by zero when nothing was drawn or drawing took no measurable time.
  if (drawTimeTotal + screenBltTime > 0) {
    // Draws per second of drawing time, not of the whole run: 600 draws with 4000 ms of drawing
    // and 1000 ms of copying give 600 * 1000 / 5000 = 120.
    std::snprintf(line, sizeof line, "Avg FPS       = %d\r\n",
                  drawCount.load() * 1000 / (drawTimeTotal + screenBltTime));
    platform::WriteDebugOutput(line);
  }
  PreTerminateHook();
  WriteToRegistry();
}

// Can be called repeatedly and from any thread. A call off the main thread only leaves a request
// behind and returns before anything has been shut down.
void KivoAppBase::Shutdown() {
  // The id is 0 until Init runs; before that the calling thread is accepted as it is.
  if (mainThreadId != 0 && platform::CurrentThreadId() != mainThreadId) {
    shutdownRequested = true;
    return;
  }
  if (shutdown) return;
  exitToMainLoop = true;
  // Set before the hook below, so a Shutdown called from inside it returns at once.
  shutdown = true;
  PreShutdownHook();
  // The levels from before the replay come back ahead of the settings being written further down.
  if (playingDemo) {
    SetMusicVolume(savedMusicVolume);
    SetSfxVolume(savedSfxVolume);
  }
  while (cursorThreadRunning) platform::Sleep(10);
  if (musicInterface) musicInterface->StopAllMusic();
  if (!windowed && display) display->RestoreDesktopMode();
  if (mainWindow.IsOpen()) mainWindow.Hide();
  // A run that never read the settings would otherwise overwrite the stored ones with its
  // defaults.
  if (registryRead) WriteToRegistry();
  ImageLib::UnloadJPEG2000Codec();
}

// std::exit runs static destructors but does not unwind the stack, so an application object held
// in a local variable is not destroyed.
void KivoAppBase::DoExit(int code) { std::exit(code); }

void KivoAppBase::NotifyOtherInstances() {
  // Acquiring the lock as the second copy has already told the first one.
  if (singleInstance) DoExit(0);
}

void KivoAppBase::SetToHidden() {
  SetMusicVolume(0);
  if (mainWindow.IsOpen()) mainWindow.Hide();
  hidden = true;
  EnforceCursor();
}

// Looks up without inserting. A stored empty text counts as found and is returned in place of the
// default.
std::u16string KivoAppBase::GetString(const std::string& id, const std::u16string& defaultText) const {
  auto it = localizedStrings.find(id);
  return it != localizedStrings.end() ? it->second : defaultText;
}

void KivoAppBase::SetString(const std::string& id, const std::u16string& text) {
  localizedStrings[id] = text;
}

// --- Sound and music -----------------------------------------------------

MusicInterface* KivoAppBase::CreateMusicInterface() {
  // The silent interface accepts every call and plays nothing.
  if (silent || !audioDevice) return new MusicInterface();
  if (useFmod) return new FModMusicInterface(audioDevice);
  return new BassMusicInterface(audioDevice);
}

std::unique_ptr<SoundManager> KivoAppBase::CreateSoundManager() {
  // Opened once and then shared with the music interface.
  if (!audioDevice) audioDevice = platform::OpenAudioDevice();
  // Without a device the manager is silent: every load succeeds without
  // data and every instance plays nothing, so the game runs on mute.
  return std::make_unique<DSoundManager>(audioDevice, useFmod);
}

// Without a manager, or when it hands back no instance for the id, the call does nothing.
void KivoAppBase::PlaySample(int soundId, int pan) {
  if (!soundManager) return;
  SoundInstance* instance = soundManager->GetSoundInstance(static_cast<unsigned>(soundId));
  if (instance == nullptr) return;
  // Set before playing, so the sound starts at its place.
  instance->SetPan(pan);
  instance->Play(false, true);
}

void KivoAppBase::PlaySampleNoPan(int soundId) {
  if (!soundManager) return;
  SoundInstance* instance = soundManager->GetSoundInstance(static_cast<unsigned>(soundId));
  if (instance != nullptr) instance->Play(false, true);
}

double KivoAppBase::GetMasterVolume() { return soundManager ? soundManager->GetMasterVolume() : 0.0; }

void KivoAppBase::SetMasterVolume(double volume) {
  sfxVolume = volume;
  if (soundManager) soundManager->SetMasterVolume(volume);
}

// Keeps the wanted level even while muted and sends 0 to the output. Muted at 0.85, the field
// stays 0.85, and the last Unmute sends it again.
void KivoAppBase::SetMusicVolume(double volume) {
  musicVolume = volume;
  if (musicInterface) musicInterface->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void KivoAppBase::SetSfxVolume(double volume) {
  sfxVolume = volume;
  if (soundManager) soundManager->SetVolume(muteCount > 0 ? 0.0 : volume);
}

// Mutes are counted: two calls need two Unmutes before sound returns. Setting each volume to its
// own stored value makes the new count take effect.
void KivoAppBase::Mute(bool autoMute) {
  ++muteCount;
  if (autoMute) ++autoMuteCount;
  SetMusicVolume(musicVolume);
  SetSfxVolume(sfxVolume);
}

// A surplus call leaves the counts alone. Pass the same autoMute as in the matching Mute, or the
// automatic count no longer fits the total.
void KivoAppBase::Unmute(bool autoMute) {
  if (muteCount > 0) {
    --muteCount;
    if (autoMute) --autoMuteCount;
  }
  SetMusicVolume(musicVolume);
  SetSfxVolume(sfxVolume);
}

// --- Dialogs -------------------------------------------------------------

Dialog* KivoAppBase::NewDialog(int dialogId, bool isModal, const std::u16string& header,
                               const std::u16string& lines, const std::u16string& footer,
                               int buttonMode) {
  // Made without placing it; AddDialog gives a size to a dialog that has none. Override this to
  // have DoDialog build another kind.
  return new Dialog(nullptr, nullptr, dialogId, isModal, header, lines, footer, buttonMode);
}

// The returned dialog belongs to the application and is valid until it is killed.
Dialog* KivoAppBase::DoDialog(int dialogId, bool isModal, const std::u16string& header,
                              const std::u16string& lines, const std::u16string& footer,
                              int buttonMode) {
  // The old dialog with this id goes before the new one is built, so the two do not exist in the
  // tables together.
  KillDialogById(dialogId);
  Dialog* dialog = NewDialog(dialogId, isModal, header, lines, footer, buttonMode);
  AddDialog(dialogId, dialog);
  return dialog;
}

Dialog* KivoAppBase::GetDialog(int dialogId) {
  auto it = dialogs.find(dialogId);
  return it != dialogs.end() ? it->second : nullptr;
}

// Takes the dialog over: KillDialog or the destructor deletes it later. Any other dialog under the
// same id is killed first.
void KivoAppBase::AddDialog(int dialogId, Dialog* dialog) {
  KillDialogById(dialogId);
  // Width 0 means not yet placed. At 640 x 480 the dialog becomes 320 wide at x 160, y 96, as high
  // as its text needs; a dialog sized by its maker is left alone.
  if (dialog->mWidth == 0) {
    const int w = width / 2;
    const int h = dialog->HeightForWidth(w);
    dialog->Resize((width - w) / 2, height / 5, w, h);
  }
  dialogs[dialogId] = dialog;
  dialogList.push_back(dialog);
  widgetManager->AddWidget(dialog);
  if (dialog->IsModal()) {
    widgetManager->PushModal(dialog);
    ModalDialogOpened();
  }
}

void KivoAppBase::AddDialogWidget(Dialog* dialog) { AddDialog(dialog->mId, dialog); }

// Returns false for an unknown id. With deleteWidget false the dialog leaves both tables
// undeleted, so the caller must dispose of it.
bool KivoAppBase::KillDialog(int dialogId, bool removeWidget, bool deleteWidget) {
  auto it = dialogs.find(dialogId);
  if (it == dialogs.end()) return false;
  Dialog* dialog = it->second;
  // A result still at -1 becomes 0; an answer already given is kept.
  if (dialog->mResult == -1) dialog->mResult = 0;
  dialogList.remove(dialog);
  dialogs.erase(it);
  // Deleting implies removing, so the manager is not left with a pointer to a deleted widget.
  if (removeWidget || deleteWidget) widgetManager->RemoveWidget(dialog);
  if (dialog->IsModal()) {
    // When this hook runs the dialog is already out of the dialog count but has not yet been
    // popped as modal.
    ModalDialogClosed();
    widgetManager->PopModal(dialog);
  }
  // Queued instead of deleted on the spot, since the call may come from the dialog's own button
  // handler.
  if (deleteWidget) SafeDeleteWidget(dialog);
  return true;
}

bool KivoAppBase::KillDialogById(int dialogId) { return KillDialog(dialogId, true, true); }

// Goes by id, so it kills whichever dialog is registered under that number.
bool KivoAppBase::KillDialogWidget(Dialog* dialog) { return KillDialogById(dialog->mId); }

// Passes the two standard buttons on as ordinary button ids: dialog 5 reports 2005 for button 1000
// and 3005 for 1001. Other buttons are ignored. Dialog ids a thousand apart would collide, as 1005
// + 2000 is also 3005.
void KivoAppBase::OnDialogButtonPress(int dialogId, int buttonId) {
  if (buttonId == 1000)
    OnPress(dialogId + 2000);
  else if (buttonId == 1001)
    OnPress(dialogId + 3000);
}

// Uses the same numbering as the press, so a listener sees both under one id.
void KivoAppBase::OnDialogButtonRelease(int dialogId, int buttonId) {
  if (buttonId == 1000)
    OnRelease(dialogId + 2000);
  else if (buttonId == 1001)
    OnRelease(dialogId + 3000);
}

// --- URL, version, loading progress -------------------------------------

bool KivoAppBase::OpenURL(const std::string& url, bool quitAfter) {
  // A repeated request for the address still pending counts as accepted and is not opened again;
  // its quitAfter is not taken over.
  if (urlPending && url == pendingUrl) return true;
  // Only web addresses are handed on, and never through a shell: the text may
  // come from data files.
  if (!platform::IsOpenableUrl(url)) return false;
  // All of this is recorded before the opening is tried, because the success and failure handlers
  // work on these fields.
  quitAfterUrl = quitAfter;
  urlPending = true;
  pendingUrl = url;
  urlOpenTick = platform::TickCount();
  if (!platform::OpenUrl(url)) {
    URLOpenFailed(url);
    return false;
  }
  return true;
}

// Clears only the pending mark, which lets the same address be tried again.
void KivoAppBase::URLOpenFailed(const std::string&) { urlPending = false; }

// The quit asked for in OpenURL happens here, once the opening is known to have worked.
void KivoAppBase::URLOpenSucceeded(const std::string&) {
  urlPending = false;
  if (quitAfterUrl) Shutdown();
}

std::string KivoAppBase::GetProductVersion(const std::string& path) {
  // The version the build stamped into the executable's file.
  return platform::ReadProductVersionNote(path);
}

// Runs from 0 to 1. It stays 0 while loading has not started or no task total is set, which also
// keeps the division below from a zero divisor.
double KivoAppBase::GetLoadingThreadProgress() {
  if (loaded) return 1.0;
  if (!loadingThreadStarted || loadingTaskCount == 0) return 0.0;
  // The cast keeps the fraction: 30 of 120 tasks give 0.25. The total may be too low, so 130 of
  // 120 is reported as 1.
  const double progress = static_cast<double>(loadingTasksDone) / loadingTaskCount;
  return progress > 1.0 ? 1.0 : progress;
}

// --- Image and widget services ------------------------------------------

bool KivoAppBase::Is3DAccelerated() { return display && display->Is3DAccelerated(); }
bool KivoAppBase::Is3DAccelerated() const { return display && display->Is3DAccelerated(); }

// Falls back to the base class's display description while the application's own display is
// missing or has no colour depth.
NativeDisplay* KivoAppBase::GetNativeDisplay() {
  NativeDisplay* native = display ? display->GetNativeDisplay() : nullptr;
  // A display that was never set up has no pixel format yet.
  if (native != nullptr && native->rgbBits != 0) return native;
  return AppImageServices::GetNativeDisplay();
}

Font* KivoAppBase::CreateSysFont(const std::string& face, int pointSize, int charSet, bool bold,
                                 bool italic, bool underline) {
  return new SysFont(GetFontHost(), face, pointSize, charSet, bold, italic, underline);
}

}  // namespace Kivo
