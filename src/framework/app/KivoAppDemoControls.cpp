// Playback controls: speed, jumps, single steps, sound, and the two dialogs
// that choose a jump target (a marker ahead, or a time before the end).

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "framework/app/KivoAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/text/CodePage.h"
#include "platform/window/VirtualKeys.h"

namespace Kivo {

namespace {

constexpr int kMarkerListDialogId = 0x7D01;
constexpr int kJumpTimeDialogId = 0x7D02;
constexpr uint32_t kTypeString = 1;

// Enter in a demo dialog's field answers the dialog as its default button
// does, and Escape cancels it, as in the system's own dialogs.
class DialogFieldKeys final : public EditListener {
 public:
  explicit DialogFieldKeys(Dialog* dialog) : dialog_(dialog) {}
  // Neither handler closes anything: they set mResult, and the loop in RunDemoDialog ends on it.
  void OnEditText(int, const std::u16string&) override { dialog_->mResult = Dialog::ID_OK; }
  bool AcceptKey(int, int key) override {
    if (key != static_cast<int>(platform::vk::Escape)) return true;
    dialog_->mResult = Dialog::ID_CANCEL;
    return false;
  }

 private:
  Dialog* dialog_;
};

// 3725 seconds give 01:02:05; hours are not wrapped at a day.
std::string ClockText(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

}  // namespace

void KivoAppBase::DemoPlaybackKey(int c) {
  static constexpr int kBackMs[] = {120000, 90000, 60000, 30000, 10000, 5000};
  // The mask keeps toupper within its defined range for a negative c, and small letters then work
  // like capitals.
  const int key = std::toupper(c & 0xFF);
  if (key == '+') {
    updateSpeed *= 1.5;
  } else if (key == '-') {
    updateSpeed /= 1.5;
  } else if (key == '=') {
    updateSpeed = 1.0;
  } else if (key == '0') {
    demoJumpTarget = demoEndCount;
  } else if (key >= '4' && key <= '9') {
    // The digits count back from the end, 4 for two minutes down to 9 for five seconds; with a
    // frameTime of 10 ms, 4 means 12000 updates before demoEndCount.
    demoJumpTarget = demoEndCount - kBackMs[key - '4'] / frameTime;
  } else if (key == 'J') {
    ShowJumpToTimeDialog();
  } else if (key == 'L') {
    ShowMarkerListDialog();
  } else if (key == 'M') {
    demoFastForward = true;
  } else if (key == 'N') {
    // A step is a jump to the very next update; demoSingleStep marks it as one.
    demoJumpTarget = updateCount + 1;
    demoSingleStep = true;
  } else if (key == 'P') {
    paused = !paused;
    // Restarting the clock on both pausing and resuming keeps the time spent paused from counting
    // as elapsed.
    lastTimeTick = platform::TickCount();
    timeAccumulator = 0;
  } else if (key == 'S') {
    ToggleDemoSound();
  }
}

void KivoAppBase::ToggleDemoSound() {
  // Music and effects are judged separately by their present level: a sounding one is saved and
  // silenced, a silent one gets its saved level back.
  if (GetMusicVolume() != 0) {
    savedMusicVolume = GetMusicVolume();
    SetMusicVolume(0);
  } else {
    SetMusicVolume(savedMusicVolume);
  }
  if (GetSfxVolume() != 0) {
    savedSfxVolume = GetSfxVolume();
    SetSfxVolume(0);
  } else {
    SetSfxVolume(savedSfxVolume);
  }
}

// Reads each colon as a step of 60, so "1:30" gives 90 and "1:02:03" gives 3723; an empty or
// non-numeric part counts as 0. The time is measured back from the end with one second added: at a
// frameTime of 10 ms, "1:30" lands 9100 updates before demoEndCount.
int KivoAppBase::DemoJumpTargetFor(const std::string& text) const {
  int total = 0;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    total = total * 60 + std::atoi(text.substr(start, colon - start).c_str());
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return demoEndCount - (total + 1) * 1000 / frameTime;
}

// Runs a dialog modally inside the current call, pumping events itself. The dialog is removed
// here, but extra is only detached and stays the caller's to read and delete.
int KivoAppBase::RunDemoDialog(Dialog* dialog, Widget* extra) {
  const int id = dialog->mId;
  AddDialog(id, dialog);
  if (extra != nullptr) {
    widgetManager->AddWidget(extra);
    widgetManager->SetFocus(extra);
  }
  // The replay holds while the dialog is open; the dialog gets live input.
  demoDialogOpen = true;
  // Also ends on shutdown or when the dialog is no longer the one registered under its id, so it
  // does not wait for an answer that cannot come.
  while (!shutdown && GetDialog(id) == dialog && dialog->mResult == Dialog::kNoResult) {
    PumpEvents();
    ProcessDeferredMessages(false);
    if (extra != nullptr) widgetManager->UpdateFrame();
    DrawDirtyStuff();
    platform::Sleep(static_cast<uint32_t>(frameTime));
  }
  demoDialogOpen = false;
  // Read before KillDialogById takes the dialog away.
  const int result = dialog->mResult;
  if (extra != nullptr) widgetManager->RemoveWidget(extra);
  KillDialogById(id);
  // Keeps the time the dialog was open from counting as elapsed frames.
  ResetFrameTimer();
  return result;
}

void KivoAppBase::ShowMarkerListDialog() {
  // The markers still ahead, numbered from 1; typing a number jumps there.
  std::vector<int> targets;
  std::string lines;
  for (const auto& [name, at] : demoMarkers) {
    // Passed markers are left out before numbering, so the shown number minus one is the index
    // into targets.
    if (at <= updateCount) continue;
    targets.push_back(at);
    lines += std::to_string(targets.size()) + ". " + name + " (" +
             ClockText((demoEndCount - at) * frameTime / 1000) + ")\n";
  }
  auto* dialog = new Dialog(nullptr, nullptr, kMarkerListDialogId, true, u"Marker List",
                            platform::Cp1251ToWide(lines), u"", Dialog::BUTTONS_OK_CANCEL);
  DialogFieldKeys keys(dialog);
  auto* edit = new EditWidget(0, &keys);
  dialog->Resize(width / 4, height / 8, width / 2, dialog->HeightForWidth(width / 2) + 40);
  edit->Resize(dialog->mX + 24, dialog->mY + dialog->mHeight - 24 - dialog->mButtonHeight - 36,
               dialog->mWidth - 48, 28);
  const int result = RunDemoDialog(dialog, edit);
  // The field must be read before it is deleted. atoi gives 0 for text that is not a number, which
  // the test for a choice below 1 rejects.
  const int choice = std::atoi(platform::WideToCp1251(edit->mString).c_str());
  delete edit;
  if (result != Dialog::ID_OK || choice < 1 || choice > static_cast<int>(targets.size())) return;
  // A marker the replay has passed meanwhile is no target any more.
  if (targets[static_cast<size_t>(choice - 1)] > updateCount) demoJumpTarget = targets[static_cast<size_t>(choice - 1)];
}

void KivoAppBase::ShowJumpToTimeDialog() {
  auto* dialog = new Dialog(nullptr, nullptr, kJumpTimeDialogId, true, u"Jump To Time", u"", u"",
                            Dialog::BUTTONS_OK_CANCEL);
  dialog->mYesButton->mLabel = u"Ok";
  dialog->mNoButton->mLabel = u"Cancel";
  DialogFieldKeys keys(dialog);
  auto* edit = new EditWidget(0, &keys);
  dialog->Resize(width / 4, height / 4, width / 2, dialog->HeightForWidth(width / 2) + 40);
  edit->Resize(dialog->mX + 24, dialog->mY + dialog->mHeight - 24 - dialog->mButtonHeight - 36,
               dialog->mWidth - 48, 28);
  // The last text typed comes back, selected.  It is kept outside the demo.
  char stored[1001] = {};
  // One less than the array, leaving room for the terminator set below.
  uint32_t count = 1000;
  uint32_t type = 0;
  if (ReadSettingDirect("DemoJumpTime", type, stored, count)) {
    stored[count < 1000 ? count : 1000] = 0;
    edit->SetText(platform::Cp1251ToWide(stored));
    edit->mHilitePos = 0;
    edit->mCursorPos = static_cast<int>(edit->mString.size());
  }
  const int result = RunDemoDialog(dialog, edit);
  std::string text = platform::WideToCp1251(edit->mString).substr(0, 500);
  delete edit;
  if (result != Dialog::ID_OK) return;
  // The size of text alone would leave out the terminator, so it is appended as a real character
  // and stored with the value.
  std::string withZero = text;
  withZero.push_back('\0');
  WriteSettingDirect("DemoJumpTime", kTypeString, withZero.data(), static_cast<uint32_t>(withZero.size()));
  demoJumpTarget = DemoJumpTargetFor(text);
}

}  // namespace Kivo
