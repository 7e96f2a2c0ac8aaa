// Demo recording and playback: everything that reaches the program from
// outside is written into one bit stream with the update count at which it
// arrived, and read back at the same update counts during playback.

#include <cstdio>

#include "framework/app/KivoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Events.h"
#include "vanto/log/LogChannel.h"

namespace Kivo {

namespace {

namespace msg = platform::msg;

// Message types of the stream (short form: 0 small move, 1 button).
enum DemoType {
  // The long-form types travel in 5 bits, so a value must stay within 0 to 31, and renumbering one
  // would make existing recordings unreadable.
  kDemoMouseMove = 0,
  kDemoActivate = 1,
  kDemoSize = 2,
  kDemoKeyDown = 3,
  kDemoKeyUp = 4,
  kDemoChar = 5,
  kDemoClose = 6,
  kDemoMouseEnter = 7,
  kDemoMouseLeave = 8,
  kDemoLoadingDone = 9,
  kDemoRegistryRead = 11,
  kDemoRegistryWrite = 12,
  kDemoFileRead = 15,
  kDemoHttpResult = 17,
  kDemoPassBuffer = 18,
  kDemoWheel = 21,
  kDemoDisplayState = 23,
  kDemoFiller = 31,
};
// These two count separately from DemoType: a short header carries a single type bit, so 1 means a
// button there and an activation in the long form.
constexpr int kDemoShortMove = 0;
constexpr int kDemoShortButton = 1;
// The shortest message (a filler or a button) has 10 bits; fewer bits left
// are the padding of the last byte.
constexpr int64_t kMinMessageBits = 10;

vanto::LogChannel& DemoChannel() {
  static vanto::LogChannel channel("KivoApp.demo", vanto::log_error_bit, 0);
  return channel;
}

bool IsDemoMouseMessage(uint32_t m) { return m >= msg::MouseMove && m <= msg::MButtonUp; }

}  // namespace

void KivoAppBase::DemoLog(const std::string& line) {
  DemoChannel().line() << line << std::endl;
  platform::WriteDebugOutput(line + "\r\n");
}

// --- Writing ---------------------------------------------------------------

void KivoAppBase::DemoWriteTime() {
  // The time field has 4 bits, so a longer gap is bridged with fillers that each advance 15
  // updates. With demoNextTime 0 and updateCount 40, two fillers bring it to 30 and the message
  // itself then carries 10. A gap of exactly 15 needs none.
  while (updateCount - demoNextTime > 15) {
    demoBuffer.WriteNumBits(15, 4);
    demoNextTime += 15;
    demoBuffer.WriteNumBits(0, 1);
    demoBuffer.WriteNumBits(kDemoFiller, 5);
  }
  demoBuffer.WriteNumBits(static_cast<uint32_t>(updateCount - demoNextTime), 4);
  // While recording, demoNextTime is the update of the last message written, so the next one in
  // the same update stores 0.
  demoNextTime = updateCount;
}

// DemoReadNext takes the fields in this same order: time, form bit, type. A header costs 6 bits in
// the short form and 10 in the long one.
void KivoAppBase::DemoWriteHeader(bool shortForm, int type) {
  DemoWriteTime();
  demoBuffer.WriteNumBits(shortForm ? 1 : 0, 1);
  demoBuffer.WriteNumBits(static_cast<uint32_t>(type), shortForm ? 1 : 5);
}

// Splits a mouse message into where and what: a position part if the pointer moved, then a button
// part without coordinates. A press at (103, 48) after (100, 50) becomes a short move of 3 and -2
// followed by a short button. The caller has to test recordingDemo, since nothing here does.
void KivoAppBase::DemoRecordMessage(const DeferredMessage& message) {
  const uint32_t m = message.message;
  if (IsDemoMouseMessage(m)) {
    const int x = platform::PointX(message.lParam);
    const int y = platform::PointY(message.lParam);
    const int dx = x - demoMouseX;
    const int dy = y - demoMouseY;
    // Six signed bits hold -32 to 31; a larger step on either axis switches to absolute
    // coordinates in 12 bits, which playback sign-extends, so -2048 to 2047 can be represented.
    if (dx > 31 || dx < -31 || dy > 31 || dy < -31) {
      DemoWriteHeader(false, kDemoMouseMove);
      demoBuffer.WriteNumBits(static_cast<uint32_t>(x), 12);
      demoBuffer.WriteNumBits(static_cast<uint32_t>(y), 12);
    } else if (dx != 0 || dy != 0 || m == msg::MouseMove) {
      // A move that stays in place still reaches the widgets (a drag with a
      // button held), so it is kept as well.
      DemoWriteHeader(true, kDemoShortMove);
      demoBuffer.WriteNumBits(static_cast<uint32_t>(dx), 6);
      demoBuffer.WriteNumBits(static_cast<uint32_t>(dy), 6);
    }
    // The button code has to fit three signed bits, -4 to 3: the sign separates left from right, a
    // magnitude of 2 marks a double click, and 3 is the middle button.
    int clicks = 0;
    bool down = false;
    switch (m) {
      case msg::LButtonDown: clicks = 1; down = true; break;
      case msg::LButtonUp: clicks = 1; break;
      case msg::LButtonDblClk: clicks = 2; down = true; break;
      case msg::RButtonDown: clicks = -1; down = true; break;
      case msg::RButtonUp: clicks = -1; break;
      case msg::RButtonDblClk: clicks = -2; down = true; break;
      case msg::MButtonDown: clicks = 3; down = true; break;
      case msg::MButtonUp: clicks = 3; break;
      default: break;
    }
    if (clicks != 0) {
      DemoWriteHeader(true, kDemoShortButton);
      demoBuffer.WriteNumBits(down ? 1 : 0, 1);
      demoBuffer.WriteNumBits(static_cast<uint32_t>(clicks), 3);
    }
    // Must follow each mouse message, because playback adds the short steps to its own copy of the
    // position; a missed update would shift the moves until the next absolute one.
    demoMouseX = x;
    demoMouseY = y;
  } else if (m == msg::KeyDown || m == msg::SysKeyDown) {
    DemoWriteHeader(false, kDemoKeyDown);
    demoBuffer.WriteNumBits(static_cast<uint32_t>(message.wParam), 8);
  } else if (m == msg::KeyUp || m == msg::SysKeyUp) {
    DemoWriteHeader(false, kDemoKeyUp);
    demoBuffer.WriteNumBits(static_cast<uint32_t>(message.wParam), 8);
  } else if (m == msg::Char) {
    DemoWriteHeader(false, kDemoChar);
    demoBuffer.WriteNumBits(1, 1);
    demoBuffer.WriteNumBits(static_cast<uint32_t>(message.wParam), 16);
  } else if (m == msg::MouseWheel) {
    DemoWriteHeader(false, kDemoWheel);
    demoBuffer.WriteNumBits(static_cast<uint32_t>(platform::WheelDelta(message.wParam) / platform::WheelStep), 8);
  } else if (m == msg::Size) {
    DemoWriteHeader(false, kDemoSize);
    demoBuffer.WriteByte(message.wParam == platform::SizeMinimized ? 1 : 0);
  } else if (m == msg::Close) {
    if (message.window == mainWindow.Id() || message.window == invisibleWindow)
      DemoWriteHeader(false, kDemoClose);
  } else if (m == msg::ActivateApp) {
    if (message.window == mainWindow.Id()) {
      DemoWriteHeader(false, kDemoActivate);
      demoBuffer.WriteNumBits(message.wParam != 0 ? 1 : 0, 1);
    }
  }
}

void KivoAppBase::DemoRecordMouseInside(bool inside) {
  if (!recordingDemo || shutdown) return;
  DemoWriteHeader(false, inside ? kDemoMouseEnter : kDemoMouseLeave);
}

void KivoAppBase::DemoRecordLoadingComplete() {
  if (recordingDemo) DemoWriteHeader(false, kDemoLoadingDone);
}

void KivoAppBase::DemoRecordDisplayState() {
  if (!recordingDemo) return;
  DemoWriteHeader(false, kDemoDisplayState);
  demoBuffer.WriteByte(windowedRequested ? 1 : 0);
  demoBuffer.WriteByte(static_cast<uint8_t>(refreshRate));
}

// Writes without checking recordingDemo, as do the registry read and file read recorders below, so
// the caller must make sure a recording is running.
void KivoAppBase::DemoRecordRegistryWrite(bool outcome) {
  DemoWriteHeader(false, kDemoRegistryWrite);
  demoBuffer.WriteNumBits(outcome ? 1 : 0, 1);
}

void KivoAppBase::DemoRecordRegistryRead(bool outcome, uint32_t type, const void* data, uint32_t count) {
  DemoWriteHeader(false, kDemoRegistryRead);
  demoBuffer.WriteNumBits(outcome ? 1 : 0, 1);
  // A failed read ends after its outcome bit; the replay stops at the same place, so both sides
  // must change together.
  if (!outcome) return;
  demoBuffer.WriteLong(type);
  demoBuffer.WriteLong(count);
  demoBuffer.WriteBytes(static_cast<const uint8_t*>(data), count);
}

void KivoAppBase::DemoRecordFileRead(bool outcome, const std::vector<uint8_t>& buffer) {
  DemoWriteHeader(false, kDemoFileRead);
  demoBuffer.WriteNumBits(outcome ? 1 : 0, 1);
  if (!outcome) return;
  demoBuffer.WriteLong(static_cast<uint32_t>(buffer.size()));
  demoBuffer.WriteBytes(buffer.data(), buffer.size());
}

// --- Reading -----------------------------------------------------------------

bool KivoAppBase::DemoReadNext() {
  // A header is read once and then stays pending until a caller sets demoMessageConsumed. That
  // lets the replay loop look at a message due later, return, and find it again at its update.
  if (demoMessageConsumed) {
    demoNextTime += static_cast<int>(demoBuffer.ReadNumBits(4, false));
    demoShortForm = demoBuffer.ReadNumBits(1, false) != 0;
    demoMessageType = static_cast<int>(demoBuffer.ReadNumBits(demoShortForm ? 1 : 5, false));
    demoMessageConsumed = false;
  }
  return updateCount == demoNextTime;
}

void KivoAppBase::DemoPlaybackFailed(const std::string& reason) {
  // The first reason is kept; demoStopped then makes DemoExpect refuse and the replay loop end, so
  // later mismatches stay silent.
  if (demoStopped) return;
  demoStopped = true;
  demoPlaybackError = reason;
  char at[48];
  std::snprintf(at, sizeof at, " (update %d)", updateCount);
  DemoLog("demo playback ends: " + reason + at);
}

// Called when the program asks for an outside result during playback, and takes the next message
// as the answer. It leaves the stream at the message's body, which the caller must read completely
// before anything else touches demoBuffer.
bool KivoAppBase::DemoExpect(int type) {
  if (demoStopped) return false;
  // Tested before the header is read, or the padding of the last byte would pass for a message. A
  // pending header is exempt, since its own bits are already gone from the count.
  if (demoMessageConsumed && demoBuffer.BitsLeft() < kMinMessageBits) {
    DemoPlaybackFailed("the demo ended where message " + std::to_string(type) + " was expected");
    return false;
  }
  DemoReadNext();
  demoMessageConsumed = true;
  if (demoShortForm || demoMessageType != type) {
    DemoPlaybackFailed("message " + std::to_string(type) + " expected, the demo holds " +
                       (demoShortForm ? "short " : "") + "message " + std::to_string(demoMessageType));
    return false;
  }
  return true;
}

// A recorded byte count, refused when the stream does not hold that many bytes.
static bool DemoLengthFits(const Buffer& buffer, uint32_t length) {
  // Widened before the multiplication: a length of 0x20000000 times 8 would wrap to 0 in 32 bits
  // and pass.
  return static_cast<int64_t>(length) * 8 <= buffer.BitsLeft();
}

// The return value says whether playback answered the call, and the recorded outcome comes back in
// result.
bool KivoAppBase::DemoReplayRegistryWrite(bool& result) {
  if (!playingDemo) return false;
  // When the expected message is missing, the write is reported as successful and no outcome bit
  // is taken.
  result = !DemoExpect(kDemoRegistryWrite) || demoBuffer.ReadNumBits(1, false) != 0;
  return true;
}

// Here count is the room in data on entry and the recorded size on return. A failed replay leaves
// result false but still returns true, because playback has answered.
bool KivoAppBase::DemoReplayRegistryRead(bool& result, uint32_t& type, void* data, uint32_t& count) {
  if (!playingDemo) return false;
  result = false;
  if (!DemoExpect(kDemoRegistryRead) || demoBuffer.ReadNumBits(1, false) == 0) return true;
  const uint32_t recordedType = demoBuffer.ReadLong();
  const uint32_t recordedCount = demoBuffer.ReadLong();
  if (!DemoLengthFits(demoBuffer, recordedCount)) {
    DemoPlaybackFailed("a registry value runs past the end of the demo");
    return true;
  }
  type = recordedType;
  if (count >= recordedCount) {
    demoBuffer.ReadBytes(static_cast<uint8_t*>(data), recordedCount);
    result = true;
  } else {
    // The value is too large for the caller's room, yet its bytes must be skipped to keep the
    // stream at the next header. With room for 4 and 10 recorded, data stays untouched, count
    // becomes 10 and result stays false.
    for (uint32_t i = 0; i < recordedCount; ++i) demoBuffer.ReadByte();
  }
  count = recordedCount;
  return true;
}

bool KivoAppBase::DemoReplayFileRead(bool& result, std::vector<uint8_t>& buffer) {
  if (!playingDemo) return false;
  result = false;
  if (!DemoExpect(kDemoFileRead) || demoBuffer.ReadNumBits(1, false) == 0) return true;
  const uint32_t length = demoBuffer.ReadLong();
  if (!DemoLengthFits(demoBuffer, length)) {
    DemoPlaybackFailed("a file runs past the end of the demo");
    return true;
  }
  buffer.resize(length);
  demoBuffer.ReadBytes(buffer.data(), length);
  result = true;
  return true;
}

// Recording stores a copy and leaves the contents as they are; playback replaces them with the
// recorded ones. With neither running, or when the expected message is missing, the caller keeps
// what it passed in.
void KivoAppBase::PassBufferThroughDemo(Buffer& buffer) {
  if (recordingDemo) {
    DemoWriteHeader(false, kDemoPassBuffer);
    demoBuffer.WriteLong(static_cast<uint32_t>(buffer.GetDataLen()));
    if (buffer.GetDataPtr() != nullptr) demoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
  } else if (playingDemo) {
    if (!DemoExpect(kDemoPassBuffer)) return;
    const uint32_t length = demoBuffer.ReadLong();
    if (!DemoLengthFits(demoBuffer, length)) {
      DemoPlaybackFailed("a passed buffer runs past the end of the demo");
      return;
    }
    buffer.Clear();
    for (uint32_t i = 0; i < length; ++i) buffer.WriteByte(demoBuffer.ReadByte());
  }
}

std::string KivoAppBase::PassStringThroughDemo(const std::string& text) {
  if (!recordingDemo && !playingDemo) return text;
  Buffer scratch;
  scratch.WriteString(text);
  PassBufferThroughDemo(scratch);
  scratch.SeekFront();
  return scratch.ReadString();
}

void KivoAppBase::DemoReadDisplayState() {
  if (!DemoExpect(kDemoDisplayState)) return;
  windowedRequested = demoBuffer.ReadByte() != 0;
  refreshRate = demoBuffer.ReadByte();
}

bool KivoAppBase::DemoMessageDue() const {
  if (demoStopped) return false;
  // Past the last message the recorded run went on to its end count; the
  // replay does too, and holds there.
  if (demoMessageConsumed && demoBuffer.BitsLeft() < kMinMessageBits) return updateCount >= demoEndCount;
  // With no header pending, demoNextTime is still the update of the last message, so true may only
  // mean that the next header can be read now.
  return updateCount == demoNextTime;
}

bool KivoAppBase::DemoMessagesLeft() const {
  // A pending header counts by itself: a final button can leave as few as 4 bits after its header,
  // fewer than kMinMessageBits.
  return !demoMessageConsumed || demoBuffer.BitsLeft() >= kMinMessageBits;
}

void KivoAppBase::DemoReplayToLayers(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  MessageHandledHook(platform::Event{mainWindow.Id(), message, wParam, lParam});
}

void KivoAppBase::ReplayDueDemoMessages() {
  if (!playingDemo) return;
  WidgetManager& wm = *widgetManager;
  // Both flags are tested again after each message, since a handler can shut the program down or
  // stop the playback.
  while (!shutdown && !demoStopped) {
    if (updateCount != demoNextTime) return;
    if (demoMessageConsumed && demoBuffer.BitsLeft() < kMinMessageBits) return;
    if (!DemoReadNext()) return;
    // Marked before the handlers run: a widget may ask for a registry value or a file while
    // handling the message, and DemoExpect must then read a new header. For the same reason each
    // case reads its whole body first.
    demoMessageConsumed = true;
    if (demoShortForm) {
      if (demoMessageType == kDemoShortMove) {
        demoMouseX += static_cast<int>(demoBuffer.ReadNumBits(6, true));
        demoMouseY += static_cast<int>(demoBuffer.ReadNumBits(6, true));
        wm.MouseMove(demoMouseX, demoMouseY);
        DemoReplayToLayers(msg::MouseMove, demoButtonFlags, platform::PackPoint(demoMouseX, demoMouseY));
      } else {
        const bool down = demoBuffer.ReadNumBits(1, false) != 0;
        const int clicks = static_cast<int>(demoBuffer.ReadNumBits(3, true));
        // Every mouse message reaches the widgets as a move first.
        wm.MouseMove(demoMouseX, demoMouseY);
        if (down)
          wm.MouseDown(demoMouseX, demoMouseY, clicks);
        else
          wm.MouseUp(demoMouseX, demoMouseY, clicks);
        uint32_t message = 0;
        uintptr_t flag = 0;
        switch (clicks) {
          case 1: message = down ? msg::LButtonDown : msg::LButtonUp; flag = platform::MouseFlagLeft; break;
          case 2: message = msg::LButtonDblClk; flag = platform::MouseFlagLeft; break;
          case -1: message = down ? msg::RButtonDown : msg::RButtonUp; flag = platform::MouseFlagRight; break;
          case -2: message = msg::RButtonDblClk; flag = platform::MouseFlagRight; break;
          case 3: message = down ? msg::MButtonDown : msg::MButtonUp; flag = platform::MouseFlagMiddle; break;
          default: break;
        }
        // Changed before the layers are told, so a press carries its own button in the flags and a
        // release no longer does.
        if (down)
          demoButtonFlags |= flag;
        else
          demoButtonFlags &= ~flag;
        if (message != 0)
          DemoReplayToLayers(message, demoButtonFlags, platform::PackPoint(demoMouseX, demoMouseY));
      }
      continue;
    }
    switch (demoMessageType) {
      case kDemoMouseMove:
        // Positions past the left or top edge are negative.
        demoMouseX = static_cast<int>(demoBuffer.ReadNumBits(12, true));
        demoMouseY = static_cast<int>(demoBuffer.ReadNumBits(12, true));
        wm.MouseMove(demoMouseX, demoMouseY);
        DemoReplayToLayers(msg::MouseMove, demoButtonFlags, platform::PackPoint(demoMouseX, demoMouseY));
        break;
      case kDemoActivate:
        active = demoBuffer.ReadNumBits(1, false) != 0;
        UpdateFocusState();
        if (active && !windowedRequested) wm.MarkAllDirty();
        if (urlPending && !active) URLOpenSucceeded(pendingUrl);
        break;
      case kDemoSize: {
        const bool isMin = demoBuffer.ReadByte() != 0;
        if (!shutdown && isMin != minimized) {
          minimized = isMin;
          if (isMin) {
            Mute(true);
          } else {
            Unmute(true);
            wm.MarkAllDirty();
          }
        }
        UpdateFocusState();
        break;
      }
      case kDemoKeyDown: {
        const int key = static_cast<int>(demoBuffer.ReadNumBits(8, false));
        wm.KeyDown(key);
        DemoReplayToLayers(msg::KeyDown, static_cast<uintptr_t>(key), 0);
        break;
      }
      case kDemoKeyUp: {
        const int key = static_cast<int>(demoBuffer.ReadNumBits(8, false));
        wm.KeyUp(key);
        DemoReplayToLayers(msg::KeyUp, static_cast<uintptr_t>(key),
                           platform::KeyFlagWasDown | platform::KeyFlagReleased);
        break;
      }
      case kDemoChar: {
        const bool wide = demoBuffer.ReadNumBits(1, false) != 0;
        const auto unit = static_cast<char16_t>(demoBuffer.ReadNumBits(wide ? 16 : 8, false));
        wm.KeyChar(unit);
        DemoReplayToLayers(msg::Char, unit, 0);
        break;
      }
      case kDemoClose:
        // The recorded run's close was granted by its close request (which
        // saves a running game); the replay asks the same question.
        if (!CanCloseHook()) DemoLog("demo playback: the replayed close was refused, the run ends as recorded");
        // Set before Shutdown, so that a request made while shutting down is refused by DemoExpect
        // instead of reading on.
        demoCloseReplayed = true;
        demoStopped = true;
        Shutdown();
        break;
      case kDemoMouseEnter:
        mouseInClient = true;
        EnforceCursor();
        break;
      case kDemoMouseLeave:
        wm.MouseLeftWindow(demoMouseX, demoMouseY);
        DemoReplayToLayers(msg::MouseLeave, 0, 0);
        mouseInClient = false;
        EnforceCursor();
        break;
      case kDemoLoadingDone: demoLoadingDone = true; break;
      case kDemoWheel: {
        const int steps = static_cast<int>(demoBuffer.ReadNumBits(8, true));
        wm.MouseWheel(steps);
        // The delta sits in the upper half of a 32-bit wParam. Passing through int16_t and
        // uint16_t keeps a negative value within 16 bits: one step back with a WheelStep of 120
        // gives 0xFF88, hence 0xFF880000.
        const auto delta = static_cast<uint16_t>(static_cast<int16_t>(steps * platform::WheelStep));
        DemoReplayToLayers(msg::MouseWheel, static_cast<uintptr_t>(delta) << 16,
                           platform::PackPoint(demoMouseX, demoMouseY));
        break;
      }
      case kDemoDisplayState:
        windowedRequested = demoBuffer.ReadByte() != 0;
        refreshRate = demoBuffer.ReadByte();
        break;
      case kDemoFiller: break;
      default:
        // A result the program did not ask for at this point, or no message
        // at all: the run has gone another way than the recorded one.
        DemoPlaybackFailed("message " + std::to_string(demoMessageType) + " was not asked for");
        return;
    }
  }
}

}  // namespace Kivo
