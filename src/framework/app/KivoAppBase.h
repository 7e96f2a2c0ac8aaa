#pragma once

// The application object of the framework: builds the main window and the
// display, runs the main loop in fixed steps, turns window messages into
// widget input, draws the dirty widgets and keeps the framework's settings.
// One instance exists per process and is reached through gApp.

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SharedImageRef.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/Rect.h"
#include "framework/util/Buffer.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetAppServices.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/system/Thread.h"
#include "platform/window/Window.h"

namespace platform {
class AudioDevice;
class File;
class SettingsStore;
class SingleInstance;
}  // namespace platform

namespace Kivo {

class AppDisplay;
struct DebugOverlays;
class BaseCursorDrawer;
class DDImage;
class DDInterface;
class Dialog;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class Widget;
class WidgetManager;

class KivoAppBase : public ButtonListener,
                    public DialogListener,
                    public WidgetAppServices,
                    public AppImageServices,
                    public FontHost {
 public:
  // Number of cursors (0..12).
  static constexpr int kNumCursors = 13;
  // Id of the window timer that drives the URL and mouse watches.
  static constexpr uint32_t kTimerId = 100;

  // Window messages the host does not send by itself, with their classic
  // numbers: the cursor question (asked before every mouse move over the
  // window), a press on the window frame and the system commands.
  static constexpr uint32_t kMsgDestroy = 0x0002;
  static constexpr uint32_t kMsgQueryOpen = 0x0013;
  static constexpr uint32_t kMsgEraseBackground = 0x0014;
  static constexpr uint32_t kMsgSysColorChange = 0x0015;
  static constexpr uint32_t kMsgSetCursor = 0x0020;
  static constexpr uint32_t kMsgNcLButtonDown = 0x00A1;
  static constexpr uint32_t kMsgSysCommand = 0x0112;
  // First parameters of kMsgSysCommand (the low four bits are the system's).
  static constexpr uintptr_t kScScreenSave = 0xF140;
  static constexpr uintptr_t kScMonitorPower = 0xF170;

  // One message queued by the window procedure.
  using DeferredMessage = platform::Event;

  KivoAppBase();
  ~KivoAppBase() override;
  KivoAppBase(const KivoAppBase&) = delete;
  KivoAppBase& operator=(const KivoAppBase&) = delete;

  // --- Life cycle --------------------------------------------------------
  virtual void Init();
  virtual void Start();
  virtual void Shutdown();
  // Leaves the process at once with the code (tests replace it).
  virtual void DoExit(int code);
  virtual void NotifyOtherInstances();
  virtual void SetToHidden();

  // --- Crash information (KivoAppCrashInfo.cpp) ----------------------------
  // Product, version, time since construction, screen mode and main thread,
  // one "\r\n"-ended line each.  A fatal signal's report in the log ends
  // with these lines too, formatted by FormatCrashInfo.
  virtual std::string GetCrashInfoText();
  // A file a crash report carries in place of the recorded demo; none
  // (empty) unless an application names one.
  virtual std::string GetExtraCrashText() { return {}; }
  // The fields of a crash report's form; the framework adds none.
  virtual void AddCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }
  // GetCrashInfoText's text into `out` without allocating, cut to size - 1
  // characters and ended with a 0; its length.
  std::size_t FormatCrashInfo(char* out, std::size_t size) const;

  // --- Hooks -------------------------------------------------------------
  virtual void InitHook() {}
  virtual void PreDisplayHook() {}
  virtual void PostInitHook() {}
  virtual void PreShutdownHook() {}
  virtual void PreTerminateHook() {}
  virtual void PreDisplayInitHook() {}
  virtual void PostDisplayInitHook() {}
  virtual bool ChangeDirHook(const std::string&) { return false; }
  virtual void LoadingThreadProc() {}
  virtual void LoadingThreadCompleted() {}
  virtual void GotFocus() {}
  virtual void LostFocus() {}
  virtual void CloseRequestHook() {}
  // The session ends (logout, SIGTERM): called before the shutdown that
  // follows, which nothing can refuse; what must outlive the run is kept here.
  virtual void EndSessionHook() {}
  // Asked before a close of the main window with wParam 0 is handled; false
  // refuses it.  A close with wParam 1 is never refused.
  virtual bool CanCloseHook() { return true; }
  // Sees every message of the main window once the framework has handled it.
  virtual void MessageHandledHook(const platform::Event&) {}
  virtual void ModalDialogOpened() {}
  virtual void ModalDialogClosed() {}

  // --- Main loop ---------------------------------------------------------
  virtual void MainLoop();
  virtual bool UpdateApp();
  virtual bool UpdateAppStep(bool* updated);
  bool UpdateAppStep() override { return UpdateAppStep(nullptr); }
  // Sleeps until the next fixed step is due, when a pass of UpdateApp found
  // nothing to do; counted in sleepCount.
  void WaitForNextStep();
  virtual bool Process(bool allowSleep);
  virtual bool ProcessUnfixed();
  virtual bool DoUpdateFrames();
  virtual void UpdateFrames();
  virtual void UpdateFramesF(float) {}
  virtual bool DrawDirtyStuff();
  virtual void Redraw(const Rect* rect = nullptr);
  virtual void SafeDeleteWidget(Widget* widget);
  void ProcessSafeDeleteList();
  void ResetFrameTimer();
  void UpdateTimeAccumulator();
  // Clears the per-frame drawing statistics (and the display's counters);
  // the first call and every 101st after it clear the maxima too.
  void ResetDrawStats();
  void StartLoadingThread();
  void WaitForLoadingThread();
  // Drains the platform's event queue into the window procedure.
  void PumpEvents();

  // --- Window procedure and deferred messages ---------------------------
  intptr_t WndProc(const platform::Event& event);
  intptr_t HandleMessage(const platform::Event& event);
  bool ProcessDeferredMessages(bool single);
  void UpdateFocusState();
  void ClearKeyStates();
  virtual void BringToFront(uintptr_t wParam, intptr_t lParam);
  virtual bool FilterCharKey(int c);
  virtual bool IsEnabled() { return !disabled; }
  virtual bool DebugKeyDown(int key);
  virtual bool DebugKeyDownEx(int, bool, bool) { return false; }

  // --- Message boxes ----------------------------------------------------
  virtual void BeginPopup();
  virtual void EndPopup();
  virtual int MsgBoxW(const std::u16string& text, const std::u16string& caption,
                      int buttons = 0, int icon = 0);
  virtual int MsgBox(const std::string& text, const std::string& caption, int buttons = 0,
                     int icon = 0);
  virtual void PopupW(const std::u16string& text);
  virtual void LogScreenSaverError(const std::string& text);

  // --- Clipboard ---------------------------------------------------------
  void CopyToClipboard(const std::string& text) override;
  void CopyToClipboardUnicode(const std::u16string& text) override;
  std::string GetClipboard();
  std::u16string GetClipboardUnicode() override;

  // --- Main window and display modes ------------------------------------
  virtual void CreateMainWindow();
  int InitDisplay();
  virtual void SwitchScreenMode(bool wantWindowed, bool want3D, bool force);
  virtual void SwitchScreenModeWindowed(bool wantWindowed);
  virtual void ReapplyScreenMode();
  void Set3DAcceleration(bool want3D, bool reinit);
  virtual void SetDrawSurfaceMode(bool mode);
  // The display made by CreateMainWindow: a DDInterface over the host's
  // display device, reading displayState.
  virtual std::unique_ptr<AppDisplay> CreateDisplay();
  // The display as a DDInterface; null before it is made or when a derived
  // application made another kind.
  DDInterface* GetDDInterface() const;

  // --- Cursors ------------------------------------------------------------
  void SetCursor(int cursorNum) override;
  void SetOverrideCursor(const platform::Cursor* cursor) override;
  bool IsFocusApplied() override { return focusApplied; }
  int GetCursor() const { return cursorIndex; }
  void EnableCustomCursors(bool enabled);
  // A software cursor image (not owned) or drawer for a cursor number 0..12.
  void SetCursorImage(int cursorNum, Image* image);
  void SetCursorDrawer(int cursorNum, std::shared_ptr<BaseCursorDrawer> drawer);
  virtual void EnforceCursor();
  void StartCursorThread();
  // One pass of the cursor thread: follows the latest pointer position,
  // moving the display's software cursor at once when no frame is due.
  // lastDrawn is the position this thread last drew.
  void CursorThreadStep(int& lastDrawnX, int& lastDrawnY);
  // The system cursor that stands for a cursor number.
  platform::Cursor SystemCursorFor(int cursorNum) const;

  // --- Sound and music ----------------------------------------------------
  virtual MusicInterface* CreateMusicInterface();
  // The sound manager made by Init, over the backend's audio output.
  virtual std::unique_ptr<SoundManager> CreateSoundManager();
  virtual void PlaySample(int soundId, int pan);
  virtual void PlaySampleNoPan(int soundId);
  virtual double GetMasterVolume();
  virtual double GetMusicVolume() { return musicVolume; }
  virtual double GetSfxVolume() { return sfxVolume; }
  virtual bool IsMuted() { return muteCount > 0; }
  virtual void SetMasterVolume(double volume);
  virtual void SetMusicVolume(double volume);
  virtual void SetSfxVolume(double volume);
  virtual void Mute(bool autoMute);
  virtual void Unmute(bool autoMute);

  // --- Registry settings and captured reads ----------------------------
  bool RegistryWrite(const std::string& valueName, uint32_t type, const void* data, uint32_t count);
  bool RegistryWriteString(const std::string& valueName, const std::string& value);
  bool RegistryWriteInteger(const std::string& valueName, int32_t value);
  bool RegistryWriteBoolean(const std::string& valueName, bool value);
  void RegistryEraseValue(const std::u16string& valueName);
  // Reads from the application's own settings store.
  bool RegistryRead(const std::string& valueName, uint32_t& type, void* data, uint32_t& count);
  // The same from another store, under the same key.
  bool RegistryReadKey(const std::string& valueName, uint32_t& type, void* data, uint32_t& count,
                       platform::SettingsStore& root);
  bool RegistryReadInteger(const std::string& valueName, int32_t& value);
  bool RegistryReadBoolean(const std::string& valueName, bool& value);
  virtual void WriteToRegistry();
  virtual void ReadFromRegistry();
  // Reads a whole file; false when it cannot be opened or read in full.
  bool ReadFileToBuffer(const std::string& path, std::vector<uint8_t>& buffer, bool skipDemo = false);
  // The settings store without the demo: neither recorded nor replayed.
  bool ReadSettingDirect(const std::string& valueName, uint32_t& type, void* data, uint32_t& count);
  bool WriteSettingDirect(const std::string& valueName, uint32_t type, const void* data, uint32_t count);
  // The settings store the registry operations use (for tests: another folder).
  void SetSettingsFolder(const std::string& folder);
  platform::SettingsStore& Settings() { return *settingsStore_; }
  // "SOFTWARE\" + registryKey without a trailing separator.
  std::string RegistryPath() const;

  // --- Dialogs, URL, version, loading progress --------------------------
  virtual bool OpenURL(const std::string& url, bool quitAfter = false);
  virtual void URLOpenFailed(const std::string& url);
  virtual void URLOpenSucceeded(const std::string& url);
  virtual std::string GetProductVersion(const std::string& path);
  virtual double GetLoadingThreadProgress();
  virtual Dialog* NewDialog(int dialogId, bool isModal, const std::u16string& header,
                            const std::u16string& lines, const std::u16string& footer,
                            int buttonMode);
  virtual Dialog* DoDialog(int dialogId, bool isModal, const std::u16string& header,
                           const std::u16string& lines, const std::u16string& footer,
                           int buttonMode);
  virtual Dialog* GetDialog(int dialogId);
  virtual void AddDialog(int dialogId, Dialog* dialog);
  virtual bool KillDialog(int dialogId, bool removeWidget, bool deleteWidget);
  virtual void AddDialogWidget(Dialog* dialog);
  virtual bool KillDialogWidget(Dialog* dialog);
  void OnDialogButtonPress(int dialogId, int buttonId) override;
  void OnDialogButtonRelease(int dialogId, int buttonId) override;
  bool KillDialogById(int dialogId) override;
  virtual int GetDialogCount() { return static_cast<int>(dialogList.size()); }

  // --- Texts ----------------------------------------------------------------
  std::u16string GetString(const std::string& id, const std::u16string& defaultText) const;
  void SetString(const std::string& id, const std::u16string& text);
  bool IsScreensaverMode() const { return screensaverMode; }
  bool Is3DAccelerationSupported() const { return true; }

  // --- Widget and image services ------------------------------------------
  DialogListener* GetDialogListener() override { return this; }
  bool Is3DAccelerated() override;
  bool Is3DAccelerated() const override;
  // A system font through the platform text rasteriser; the caller owns it.
  Font* CreateSysFont(const std::string& face, int pointSize, int charSet, bool bold, bool italic,
                      bool underline) override;
  NativeDisplay* GetNativeDisplay() override;

  // --- Application image services ---------------------------------------
  void AddMemoryImage(MemoryImage* image) override;
  void RemoveMemoryImage(MemoryImage* image) override;
  void Remove3DData(MemoryImage* image) override;
  D3DInterface* GetD3DInterface() override;
  // The last presented frame as 0xFFRRGGBB words, row after row.
  // The frame last presented, row by row; its size into width and height
  // when given.
  bool ReadLastFrame(std::vector<uint32_t>& out, int* frameWidth = nullptr, int* frameHeight = nullptr);
  void ReleaseLinkedImage(Image* parent) override;
  void SetSharedImagesNeedCleanup() override { sharedImagesNeedCleaning = true; }
  virtual void PurgeAllImages();
  virtual void DeleteAllNativeImageData();
  virtual void DeleteAllExtraImageData();
  // A new image loaded from a file (or an image link), owned by the caller;
  // null when nothing loads.
  virtual DDImage* GetImage(const std::string& path, bool commitBits = true);
  DDImage* CopyImage(MemoryImage* image) override;
  DDImage* CopyImageRect(MemoryImage* image, const Rect& rect);
  // The shared image of a path and variant (letter case ignored); created
  // tells whether this call made the record. A path starting with '!' gets an
  // empty image for the caller to fill.
  SharedImageRef GetSharedImage(const std::string& path, const std::string& variant = {},
                                bool* created = nullptr) override;
  // Deletes the shared images nothing refers to any more.
  void CleanSharedImages();
  // A new empty display image, owned by the caller.
  MemoryImage* CreateMemoryImage() override;
  void Popup(const std::string& text) override;
  // How many memory images are registered now.
  size_t MemoryImageCount();

  // --- Debug keys, overlays, statistics, screenshots, image dump ---------
  // The overlays are refreshed at the start of every drawing while shown.
  void DrawFPSOverlay();
  void DrawMousePosOverlay(int x, int y);
  void DrawDemoClockOverlay();
  // Copies the overlays onto the screen image.
  void DrawOverlaysToScreen();
  // The lines of the frame-rate overlay and the demo clock's text.
  std::vector<std::string> FpsOverlayLines() const;
  std::string DemoClockText() const;
  std::string VideoStatsText();
  virtual void ShowVideoStats();
  // Returns the file written (empty when nothing was).
  virtual std::string SaveScreenshot();
  virtual void DumpImages();
  // The system sound of the debug keys: a line in the debug output here.
  void PlaySystemSound(const std::string& file);

  // --- Command line and demo files ---------------------------------------
  virtual void ParseCommandLine();
  virtual void ParseCommandLineItem(const std::string& parameters);
  virtual void HandleCmdLineParam(const std::string& name, const std::string& value);
  // The highest N of the demos base + N + ".dmo" in the demo folder (0 when
  // none); with deleteOldest, removes the lowest one when keep - 1 is below
  // the number found.
  int FindHighestDemoNumber(const std::string& base, int keep, bool deleteOldest);
  bool ReadDemoFile(std::string& error);
  // Puts the recorded demo in place of demoFileName (recording only).
  void WriteDemoFile();
  // Opens the recording's temporary file; on failure says so and records nothing.
  bool BeginDemoRecording();
  // A line on the demo log channel.
  void DemoLog(const std::string& line);
  // The demo file's bytes for the current recording.
  std::vector<uint8_t> BuildDemoFile() const;
  // The same bytes handed to `put` piece by piece, without allocating.
  using DemoBytesSink = void (*)(void* context, const uint8_t* bytes, size_t count);
  void EmitDemoFile(DemoBytesSink put, void* context) const;
  // A fatal signal while recording (KivoAppCrashInfo.cpp): the stream so far
  // and its end count go into the open temporary file, which then takes the
  // demo file's place.  The host paths are made when the recording starts.
  void PrepareCrashDemo();
  bool FinishDemoAfterCrash();
  // Applies a demo file's bytes; false with the error text when they are refused.
  bool LoadDemoFile(const std::vector<uint8_t>& bytes, std::string& error);
  // A path that is not absolute gets the application-data folder in front.
  static std::string MakeDemoPathAbsolute(const std::string& path);
  // The one-line command line for argv: the program, then every argument,
  // those with blanks in double quotes.
  static std::string BuildCommandLine(int argc, const char* const* argv);

  // --- Demo recording and playback -----------------------------------------
  // Each replay point returns false while no demo is being played, so the
  // real source is used.
  virtual bool DemoReplayRegistryWrite(bool& result);
  virtual void DemoRecordRegistryWrite(bool outcome);
  virtual bool DemoReplayRegistryRead(bool& result, uint32_t& type, void* data, uint32_t& count);
  virtual void DemoRecordRegistryRead(bool outcome, uint32_t type, const void* data, uint32_t count);
  virtual bool DemoReplayFileRead(bool& result, std::vector<uint8_t>& buffer);
  virtual void DemoRecordFileRead(bool outcome, const std::vector<uint8_t>& buffer);
  virtual std::string PassStringThroughDemo(const std::string& text);
  void PassBufferThroughDemo(Buffer& buffer);
  virtual void DemoRecordLoadingComplete();
  virtual void DemoRecordDisplayState();
  virtual void DemoRecordMessage(const DeferredMessage& message);
  // Messages 7 and 8: the pointer entered or left the client area.
  void DemoRecordMouseInside(bool inside);
  virtual void ReplayDueDemoMessages();
  // A replayed input message also reaches the layers above as the live one
  // did (through MessageHandledHook).
  void DemoReplayToLayers(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void DemoWriteTime();
  void DemoWriteHeader(bool shortForm, int type);
  bool DemoReadNext();
  // HTTP transfer outcomes (message 17, KivoAppTransferDemo.cpp): while
  // playing, the due outcome of transfer `id` (left for its own transfer
  // when it is another's); while recording, written with the time.
  bool DemoReplayTransfer(uint32_t id, int& result, std::string& content);
  void DemoRecordTransfer(uint32_t id, int result, const std::string& content);
  // Makes every HTTP transfer record into and replay from this demo.
  static void LinkTransfersToDemo();
  // Reads the next header and checks that it is a long message of the type;
  // on any other message playback ends (logged) and false is returned.
  bool DemoExpect(int type);
  // Ends playback for a stream that does not fit what the program asks.
  void DemoPlaybackFailed(const std::string& reason);
  // Whether a replayed message is due before the next update may run.
  bool DemoMessageDue() const;
  // Whether a message is still to be read: false once the last one is
  // consumed and only the padding of the last byte is left.
  bool DemoMessagesLeft() const;
  // Reads the window mode of the recorded run (the first message).
  void DemoReadDisplayState();
  void ToggleDemoSound();
  // The playback keys of a character typed while a demo plays.
  void DemoPlaybackKey(int c);
  virtual void ShowMarkerListDialog();
  virtual void ShowJumpToTimeDialog();
  // Runs a playback dialog (with an extra widget above it, not owned) until
  // it is answered; the replay holds meanwhile.  Returns the dialog's result.
  int RunDemoDialog(Dialog* dialog, Widget* extra);
  // The update count a jump text ("h:m:s", counted back from the end) stands for.
  int DemoJumpTargetFor(const std::string& text) const;

  // --- Data -----------------------------------------------------------------
  uint32_t randomSeed = 0;
  std::string companyName;
  std::string productName = "Product";
  std::u16string windowTitle = u"KivoApp";
  std::string registryKey;
  std::string startDirectory;
  int preferredX = -1;
  int preferredY = -1;
  int width = 640;
  int height = 480;
  int colorDepth = 32;
  double musicVolume = 0.85;
  double sfxVolume = 0.85;
  double savedMusicVolume = 0;
  double savedSfxVolume = 0;
  bool silent = false;
  bool useFmod = false;
  bool commandLineParsed = false;
  bool allowExtendedChars = true;
  bool singleInstance = true;
  uint32_t notifyMessage = 0;
  std::unique_ptr<WidgetManager> widgetManager;
  std::map<int, Dialog*> dialogs;
  std::list<Dialog*> dialogList;
  platform::ThreadId mainThreadId = 0;
  bool hidden = false;
  std::atomic<bool> shutdown{false};
  bool exitToMainLoop = false;
  bool windowedRequested = true;
  bool windowed = true;
  bool fullScreenForced = false;
  bool windowedForced = false;
  bool initialized = false;
  uint32_t constructionTick = 0;
  platform::Window mainWindow;
  platform::WindowId invisibleWindow = 0;  // the host has no hidden windows
  bool screensaverMode = false;
  bool allowMonitorPowerOff = true;
  // When the last monitor power-off command came (read by the screen-saver filter).
  uint32_t lastMonitorPowerOffTick = 0;
  std::deque<DeferredMessage> deferredMessages;
  bool inSystemPopup = false;
  bool fullScreenFlipping = true;
  bool tabletPC = false;
  std::unique_ptr<AppDisplay> display;
  // What the display reads of the application; synchronised from the fields
  // here before every set-up and present.
  DisplayAppState displayState;
  bool drawSurfaceMode = false;
  std::unique_ptr<MusicInterface> musicInterface;
  bool registryRead = false;
  std::string productVersion;
  std::shared_ptr<BaseCursorDrawer> cursorDrawers[kNumCursors];
  platform::Cursor overrideCursor;
  bool hasOverrideCursor = false;
  bool urlPending = false;
  bool quitAfterUrl = false;
  std::string pendingUrl;
  uint32_t urlOpenTick = 0;
  uint32_t lastTimerTick = 0;
  uint32_t timerResumeTick = 0;
  int muteCount = 0;
  int autoMuteCount = 0;
  bool demoFastForwardMuted = false;
  bool muteOnFocusLoss = true;
  std::set<MemoryImage*> memoryImages;
  // Key: upper-cased path and variant.
  std::map<std::pair<std::string, std::string>, std::unique_ptr<SharedImage>> sharedImages;
  std::atomic<bool> sharedImagesNeedCleaning{false};
  int updatesSinceDraw = 0;
  int frameTime = 10;
  int stepTime = 0;
  bool processUnfixed = false;
  bool inDraw = false;
  bool drawDue = true;
  double timeAccumulator = 0;
  uint32_t lastTimeTick = 0;
  uint32_t lastInputTick = 0;
  int sleepCount = 0;
  bool idleWaitDue_ = false;  // the last Process found no step due and no draw owed
  std::atomic<int> drawCount{0};
  int updateCount = 0;
  int updateState = 0;
  int updateDepth = 0;
  double updateSpeed = 1.0;
  bool paused = false;
  int demoJumpTarget = 0;
  bool demoFastForward = false;
  bool demoSingleStep = false;
  uint32_t lastDrawTick = 0;
  std::atomic<uint32_t> nextDrawTick{0};
  int updateSubState = 0;
  int cursorImageMaxWidth = 64;
  int cursorImageMaxHeight = 64;
  int cursorIndex = 0;
  std::unique_ptr<SoundManager> soundManager;
  // Made by the constructor; goes before the sounds and images it holds.
  std::unique_ptr<ResourceManager> resourceManager;
  // The output both the sound manager and the music play through (may be null).
  std::shared_ptr<platform::AudioDevice> audioDevice;
  platform::Cursor handCursor;
  platform::Cursor dragHandCursor;
  std::list<std::pair<int, Widget*>> safeDeleteList;
  bool mouseInClient = false;
  bool running = false;
  bool active = true;
  bool minimized = false;
  bool sizeMinimized = false;
  bool disabled = false;
  bool focusApplied = true;
  int drawTimeTotal = 0;
  int screenBltTime = 0;
  bool autoStartLoadingThread = true;
  bool loadingThreadStarted = false;
  // Lockstep: loading runs on the main thread and the layers above take one
  // game step an update, so a run goes the same way every time whatever the
  // clock does (as a demo does while it records or plays).
  bool lockstep = false;
  bool InLockstep() const { return lockstep || recordingDemo || playingDemo; }
  std::atomic<bool> loadingThreadCompleted{false};
  bool loaded = false;
  bool loadingBoost = false;
  std::atomic<bool> shutdownRequested{false};
  std::atomic<bool> cursorThreadRunning{false};
  bool systemCursorActive = true;
  bool customCursors = false;
  bool forceDraw = false;
  std::atomic<int> loadingTaskCount{0};
  std::atomic<int> loadingTasksDone{0};
  bool recordingDemo = false;
  std::atomic<bool> playingDemo{false};
  bool demoStopped = false;
  // The process's command line as one text (the program first).
  std::string commandLine;
  std::string demoFileBase = "kivoapp";
  std::string demoFileName = "kivoapp.dmo";
  Buffer demoBuffer;
  int demoEndCount = 0;
  std::vector<std::pair<std::string, int>> demoMarkers;
  int demoNextTime = 0;
  bool demoMessageConsumed = true;
  bool demoShortForm = false;
  int demoMessageType = 0;
  bool demoLoadingDone = false;
  // A playback dialog is open: live input reaches the widgets.
  bool demoDialogOpen = false;
  // Why playback ended early; empty while it runs.
  std::string demoPlaybackError;
  // The replay reached the recorded close (the recorded run's end).
  bool demoCloseReplayed = false;
  std::atomic<int> demoMouseX{0};
  // The mouse buttons held in the replay, as the flags of a mouse message.
  uintptr_t demoButtonFlags = 0;
  std::atomic<int> demoMouseY{0};
  // The pointer in screen-image coordinates as the main thread last saw it;
  // the cursor thread follows it (the host's pointer query is main-thread only).
  std::atomic<int> pointerX{0};
  std::atomic<int> pointerY{0};
  bool debugKeysEnabled = false;
  bool showFps = false;
  int fpsMode = 0;
  bool debugWireframe = false;
  // The drawing counts of the frame being drawn: the display's triangle
  // operations add triangles and draw calls; nothing adds pixels or texels.
  int frameTriangles = 0;
  float framePixels = 0;
  float frameTexels = 0;
  int frameDrawCalls = 0;
  // Calls of ResetDrawStats left until the maxima are cleared again.
  int drawStatsResetCountdown = 0;
  // The largest per-frame drawing counts since they were last cleared.
  float maxTriangles = 0;
  float maxTexels = 0;
  float maxPixels = 0;
  int maxDrawCalls = 0;
  // The overlays' fonts, images and frame counter.
  std::unique_ptr<DebugOverlays> overlays;
  bool ctrlDown = false;
  bool altDown = false;
  int refreshRate = 100;
  bool waitForVSync = false;
  bool threeDChanged = false;
  bool prefer3D = true;
  // Starts on the 3D road whatever the settings say (the --3d option).
  bool force3D = false;
  Rect presentationRect;
  // Reported by the display when it sets up a window.
  AspectRatio aspectRatio{4, 3};
  std::map<std::string, std::u16string> localizedStrings;
  bool displayLost = false;
  uint32_t lastRebuildTick = 0;

 protected:
  // The single-instance lock's folder (empty: the runtime folder).
  std::string singleInstanceFolder;

 private:
  static void LoadingThreadEntry(void* argument);
  static void CursorThreadEntry(void* argument);
  void CursorThreadBody();
  void CompleteLoading();
  void SyncDisplayState();
  void SamplePointer(const platform::Event& mouseMove);
  platform::RecursiveMutex& ImageLock();
  void InstallScreenImage();
  void ShowDisplayFailure(int result);
  void DeliverDeferredMessage(const DeferredMessage& message);
  void QueueMessage(const platform::Event& event);
  intptr_t DefaultProcessing(const platform::Event& event);
  bool LocateValue(const std::string& valueName, std::string& key, std::string& name) const;

  std::unique_ptr<platform::SettingsStore> settingsStore_;
  // The recording's temporary file, open from the start of the recording.
  std::unique_ptr<platform::File> demoFile_;
  std::string demoTempName_;
  std::string crashDemoFrom_;
  std::string crashDemoTo_;
  std::unique_ptr<platform::SingleInstance> instanceLock_;
  platform::Thread loadingThread_;
  platform::Thread cursorThread_;
  platform::RecursiveMutex imageLock_;
  uint32_t runStartTick_ = 0;
  bool screenSaverLogStarted_ = false;
};

// The application object while one exists.
extern KivoAppBase* gApp;

}  // namespace Kivo
