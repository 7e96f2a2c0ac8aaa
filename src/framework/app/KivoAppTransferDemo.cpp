// HTTP transfers in the demo stream: every change of a transfer's result is
// recorded as message 17 when its owner polls it, and during playback the
// transfer takes its outcome from there instead of the network.

#include "framework/app/KivoAppBase.h"
#include "framework/net/HTTPTransfer.h"

namespace Kivo {

namespace {

constexpr int kDemoHttpResult = 17;

// The transfers' view of the application's demo, found through gApp.
class AppTransferDemo final : public HTTPTransferDemo {
 public:
  bool PlayingBack() override { return gApp != nullptr && gApp->playingDemo; }
  bool Recording() override { return gApp != nullptr && gApp->recordingDemo; }
  bool ReplayTransfer(std::uint32_t id, int& result, std::string& content) override {
    return gApp != nullptr && gApp->DemoReplayTransfer(id, result, content);
  }
  void RecordTransfer(std::uint32_t id, int result, const std::string& content) override {
    if (gApp != nullptr) gApp->DemoRecordTransfer(id, result, content);
  }
};

AppTransferDemo g_transferDemo;

}  // namespace

bool KivoAppBase::DemoReplayTransfer(uint32_t id, int& result, std::string& content) {
  if (!playingDemo || !DemoMessageDue() || !DemoMessagesLeft()) return false;
  DemoReadNext();
  if (demoShortForm || demoMessageType != kDemoHttpResult) return false;  // another caller's
  const int64_t idAt = demoBuffer.ReadPosition();
  if (demoBuffer.ReadLong() != id) {
    demoBuffer.SetReadPosition(idAt);
    return false;
  }
  result = static_cast<int>(demoBuffer.ReadNumBits(8, false));
  content = demoBuffer.ReadString();
  demoMessageConsumed = true;
  return true;
}

void KivoAppBase::DemoRecordTransfer(uint32_t id, int result, const std::string& content) {
  if (!recordingDemo) return;
  DemoWriteHeader(false, kDemoHttpResult);
  demoBuffer.WriteLong(id);
  demoBuffer.WriteNumBits(static_cast<uint32_t>(result), 8);
  demoBuffer.WriteString(content);
}

void KivoAppBase::LinkTransfersToDemo() { SetHTTPTransferDemo(&g_transferDemo); }

}  // namespace Kivo
