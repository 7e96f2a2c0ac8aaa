// HTTP transfer outcomes in the application's demo stream (message 17).

#include "AppTestSupport.h"

#include "framework/net/HTTPTransfer.h"
#include "platform/system/Socket.h"

namespace Kivo::testing {
namespace {

const std::string kGet = "GET / HTTP/1.0\r\n\r\n";

class TransferDemoTest : public AppTest {
 protected:
  // Reads the next message of the stream as a transfer outcome.
  static bool NextOutcome(TestApp& app, uint32_t& id, int& result, std::string& content) {
    app.DemoReadNext();
    app.demoMessageConsumed = true;
    if (app.demoShortForm || app.demoMessageType != 17) return false;
    id = app.demoBuffer.ReadLong();
    result = static_cast<int>(app.demoBuffer.ReadNumBits(8, false));
    content = app.demoBuffer.ReadString();
    return true;
  }
  // From the start of what was recorded, as playback reads it.
  static void Rewind(TestApp& app) {
    app.recordingDemo = false;
    app.playingDemo = true;
    app.demoBuffer.SeekFront();
    app.demoNextTime = 0;
    app.demoMessageConsumed = true;
  }
};

TEST_F(TransferDemoTest, RecordingWritesEachNewResultWhenTheOwnerPolls) {
  TestApp app(folder);
  app.recordingDemo = true;
  platform::TcpListener silent;  // takes the connection and never answers
  ASSERT_TRUE(silent.Listen());
  HTTPTransfer transfer;
  transfer.SendRequest("127.0.0.1:" + std::to_string(silent.Port()), kGet);
  const uint32_t id = transfer.GetTransferId();
  EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
  EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);  // unchanged: not written again
  transfer.Abort();
  transfer.WaitFinish();
  EXPECT_EQ(transfer.GetResultCode(), HTTP_ABORTED);

  Rewind(app);
  uint32_t recordedId = 0;
  int result = -1;
  std::string content = "x";
  ASSERT_TRUE(NextOutcome(app, recordedId, result, content));
  EXPECT_EQ(recordedId, id);
  EXPECT_EQ(result, HTTP_PENDING);
  EXPECT_EQ(content, "");
  ASSERT_TRUE(NextOutcome(app, recordedId, result, content));
  EXPECT_EQ(result, HTTP_ABORTED);
  EXPECT_LT(app.demoBuffer.BitsLeft(), 10);
}

TEST_F(TransferDemoTest, PlaybackTakesItsOwnOutcomeAndLeavesAnothersWithoutASocket) {
  TestApp app(folder);
  app.playingDemo = true;
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  HTTPTransfer transfer;
  transfer.SendRequest("127.0.0.1:" + std::to_string(listener.Port()), kGet);
  EXPECT_FALSE(listener.Accept(100).IsOpen());
  const uint32_t id = transfer.GetTransferId();

  // Another transfer's outcome is due first: it stays where it is.
  app.recordingDemo = true;
  app.playingDemo = false;
  app.DemoRecordTransfer(id + 1, HTTP_DONE, "not mine");
  Rewind(app);
  EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
  EXPECT_FALSE(app.demoMessageConsumed);
  EXPECT_EQ(app.demoMessageType, 17);

  // Its own outcome, recorded at the update the owner polled in.
  app.demoBuffer.Clear();
  app.recordingDemo = true;
  app.playingDemo = false;
  app.DemoRecordTransfer(id, HTTP_DONE, "recorded body");
  Rewind(app);
  transfer.WaitFinish();
  EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
  EXPECT_EQ(transfer.GetContent(), "recorded body");
  EXPECT_TRUE(app.demoMessageConsumed);
  EXPECT_TRUE(app.demoPlaybackError.empty());
}

}  // namespace
}  // namespace Kivo::testing
