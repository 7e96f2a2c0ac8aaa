/*
 * Exercises HTTP transfers, the response reader beneath them, their recording and playback, and
 * the crash report upload built on top. Most transfer tests start a one-connection server on its
 * own thread, send a request to its loopback address, wait for the result, and join the server
 * before looking at what it received. The reader's size limits are tested with an in-memory byte
 * source instead, which can supply more data than is practical over a socket. Playback and
 * recording go through a fake demo that the fixture installs globally for the length of one test.
 */
#include "framework/net/CrashReport.h"
#include "framework/net/HTTPTransfer.h"
#include "platform/ScratchFolder.h"
#include "platform/system/Clock.h"
#include "platform/system/Socket.h"
#include "platform/system/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

using namespace Kivo;

// A loopback server for one connection: it reads the request (its head and
// the Content-Length after it), sends `response` in pieces of `piece` bytes
// and closes, after `delayMs`; with `hold` it answers nothing and keeps the
// connection open until the client closes it.
class LoopbackServer {
public:
    // Listening starts before the thread does, so the port is known and a client can connect as
    // soon as the constructor returns, even if the thread has not reached Accept. The thread
    // starts in the body, after the members it uses have been initialised.
    explicit LoopbackServer(std::string response, bool hold = false, std::size_t piece = 7, int delayMs = 0)
        : response_(std::move(response)), hold_(hold), piece_(piece), delayMs_(delayMs)
    {
        EXPECT_TRUE(listener_.Listen());
        EXPECT_TRUE(thread_.Start(&LoopbackServer::Serve, this));
    }
    // The thread works on this object's members, so it has to end before they are destroyed. After
    // Finish this is a second join of the same thread.
    ~LoopbackServer() { thread_.Join(); }
    std::string Url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(listener_.Port()) + path;
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(listener_.Port()); }
    // Valid after Finish.
    const std::string& Received() const { return received_; }
    // Written by the server thread, so like Received it should be read only after Finish.
    bool Accepted() const { return accepted_; }
    void Finish() { thread_.Join(); }

private:
    // The thread takes a plain function and a pointer, so the object travels as that pointer.
    static void Serve(void* self) { static_cast<LoopbackServer*>(self)->Run(); }
    void Run()
    {
        // The time limit lets the thread end, and with it the join in the destructor, when a test
        // fails before it connects.
        platform::TcpSocket client = listener_.Accept(5000);
        accepted_ = client.IsOpen();
        if (!accepted_)
            return;
        char piece[4096];
        // A request may arrive in several parts, so reading goes on until the head and its
        // announced body are there, the client closes, or nothing comes for five seconds.
        while (!RequestComplete() && client.WaitReadable(5000) == platform::SocketWait::Ready) {
            long n = client.Receive(piece, sizeof piece);
            if (n < 1)
                break;
            received_.append(piece, static_cast<std::size_t>(n));
        }
        if (hold_) {
            // Until the client gives up (its close reads as the end).
            while (client.WaitReadable(10000) == platform::SocketWait::Ready && client.Receive(piece, 1) > 0) {
            }
            return;
        }
        if (delayMs_ > 0)
            client.WaitReadable(delayMs_); // the client sends nothing more
        // Small pieces hand the client status lines, headers and chunk sizes in fragments. The
        // last piece is shortened to what is left: 17 bytes go out as 7, 7 and 3.
        for (std::size_t at = 0; at < response_.size(); at += piece_)
            client.Send(response_.data() + at, std::min(piece_, response_.size() - at));
        // Marks the end of the response for the client, which matters for bodies that carry no
        // length and run until the connection closes.
        client.ShutdownSend();
    }
    // The blank line ends the head, and the total needed is the head, its four separator bytes and
    // the body. For kGet the separator is found at 14 and no length is given, so 14 + 4 + 0 = 18
    // bytes complete it.
    bool RequestComplete() const
    {
        std::size_t head = received_.find("\r\n\r\n");
        if (head == std::string::npos)
            return false;
        // The name, colon and space take 16 characters, so the number starts at length + 16, and
        // stoul stops at the line break. A match beyond the head belongs to the body and is
        // ignored.
        std::size_t length = received_.find("Content-Length: ");
        std::size_t body = length == std::string::npos || length > head
                               ? 0
                               : std::stoul(received_.substr(length + 16));
        return received_.size() >= head + 4 + body;
    }

    platform::TcpListener listener_;
    platform::Thread thread_;
    std::string response_;
    bool hold_;
    std::size_t piece_;
    int delayMs_;
    std::string received_;
    bool accepted_ = false;
};

// Without a Content-Length the server treats this request as complete at its blank line.
const std::string kGet = "GET / HTTP/1.0\r\n\r\n";

TEST(HTTPTransfer, ResultsAndBodiesFromALoopbackServer)
{
    // The expected length is the value from the Content-Length header, not the size of the
    // content: it stays 0 for chunked bodies and 50 for a body that broke off after five bytes.
    struct Case {
        const char* name;
        std::string response;
        int result;
        std::string content;
        std::int64_t length;
    };
    // Once a 200 status has been read, a broken or shortened body still ends as HTTP_DONE with
    // what arrived before the break. Chunk sizes are hexadecimal and may have spaces around them,
    // so " 3 " and "a" give 3 + 10 = 13 bytes. FFFFFFFF counts as negative and ends the body after
    // the first chunk. Bytes beyond a stated length are dropped, as in "hello and more" with
    // length 5.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", HTTP_DONE, "hello", 5},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", HTTP_NOT_FOUND, "", 0},
        {"server error", "HTTP/1.0 500 Oops\r\n\r\n", HTTP_BAD_STATUS, "", 0},
        {"status line too short", "HTTP/1.1 20\r\n\r\nabc", HTTP_BAD_STATUS, "", 0},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", HTTP_DONE,
         "hello", 0},
        {"two chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n 3 \r\nabc\r\na\r\n0123456789\r\n0\r\n\r\n",
         HTTP_DONE, "abc0123456789", 0},
        {"other encoding reads as chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         HTTP_DONE, "ok", 0},
        {"identity until closed", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nuntil the end", HTTP_DONE,
         "until the end", 0},
        {"closed before the length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", HTTP_DONE, "short", 50},
        {"bad chunk size cuts short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\nzz\r\nxx",
         HTTP_DONE, "ok", 0},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nignored", HTTP_DONE, "", -5},
        {"negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\nFFFFFFFF\r\nxx",
         HTTP_DONE, "a", 0},
        {"header names keep their case", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nabc", HTTP_DONE, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server takes a single connection, so each case needs its own.
        LoopbackServer server(c.response);
        HTTPTransfer transfer;
        transfer.SendRequest(server.Url("/path/x"), kGet);
        transfer.WaitFinish();
        EXPECT_EQ(transfer.GetResultCode(), c.result);
        EXPECT_EQ(transfer.GetContent(), c.content);
        EXPECT_EQ(transfer.GetContentLength(), c.length);
        // Joining the thread first makes its received bytes complete and readable here. They must
        // equal the request text exactly, as the transfer adds nothing to it.
        server.Finish();
        EXPECT_EQ(server.Received(), kGet);
    }
}

TEST(HTTPTransfer, HostsPortsAndConnectionFailures)
{
    LoopbackServer server("HTTP/1.1 200 OK\r\n\r\nbare");
    HTTPTransfer transfer;
    EXPECT_EQ(transfer.GetResultCode(), HTTP_IDLE);
    // Each request gets a new id, which is how a demo tells one transfer's outcome from another's.
    std::uint32_t first = transfer.GetTransferId();
    transfer.SendRequest(server.Host(), kGet); // no scheme, no path
    EXPECT_EQ(transfer.GetHost(), "127.0.0.1");
    EXPECT_NE(transfer.GetTransferId(), first);
    transfer.WaitFinish();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(transfer.GetContent(), "bare");

    struct Case {
        std::string url;
        std::string host;
        std::uint16_t port;
        int result;
    };
    // Opening a listener and closing it again yields a port that was just free, so connecting to
    // it should be refused.
    platform::TcpListener closed;
    ASSERT_TRUE(closed.Listen());
    std::uint16_t refused = closed.Port();
    closed.Close();
    // The first address has an empty host and falls back to port 80, and the second has a valid
    // host with nobody listening. Both reuse the transfer that has just succeeded, so an old
    // result must not show through.
    for (const Case& c : {Case{"http:///nothing", "", 80, HTTP_HOST_UNKNOWN},
                          Case{"127.0.0.1:" + std::to_string(refused), "127.0.0.1", refused, HTTP_CONNECT_FAILED}}) {
        transfer.SendRequest(c.url, kGet);
        EXPECT_EQ(transfer.GetHost(), c.host) << c.url;
        EXPECT_EQ(transfer.GetPort(), c.port) << c.url;
        transfer.WaitFinish();
        EXPECT_EQ(transfer.GetResultCode(), c.result) << c.url;
    }
    // Reset takes even a failed transfer back to idle with no content.
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_IDLE);
    EXPECT_TRUE(transfer.GetContent().empty());
}

TEST(HTTPTransfer, AbortEndsAWaitingTransferAtItsNextWait)
{
    LoopbackServer server("", true);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Url(), kGet);
    // Gives the worker time to connect, send the request and begin waiting for the answer, so that
    // the abort hits a transfer in progress.
    platform::Sleep(150);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
    auto start = std::chrono::steady_clock::now();
    transfer.Abort();
    transfer.WaitFinish();
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(transfer.GetResultCode(), HTTP_ABORTED);
    // The server would hold the connection for 10 s; the worker wakes every 100 ms.
    EXPECT_LT(waited, std::chrono::seconds(2));
    // The held connection ends when the client closes it, so this join returns soon after the
    // abort.
    server.Finish();
    EXPECT_TRUE(server.Accepted());
}

// The reader over bytes in memory, one receive of at most 256 bytes each.
class MemorySource final : public HTTPByteSource {
public:
    explicit MemorySource(std::string head, std::size_t endless = 0) : head_(std::move(head)), endless_(endless) {}
    bool WaitReadable() override { return true; }
    // Hands out the head first, then filler until at least endless_ bytes have been sent, then 0
    // for the end of the stream. Filler goes out in whole requests, so sent_ can pass endless_ by
    // less than one request.
    long Receive(void* to, std::size_t bytes) override
    {
        if (at_ < head_.size()) {
            std::size_t n = std::min(bytes, head_.size() - at_);
            std::memcpy(to, head_.data() + at_, n);
            at_ += n;
            return static_cast<long>(n);
        }
        if (sent_ >= endless_)
            return 0;
        std::memset(to, 'x', bytes);
        sent_ += bytes;
        return static_cast<long>(bytes);
    }
    bool Stopped() override { return false; }
    // Counts only the filler, not the head, so a test can tell how far the reader went on reading.
    std::size_t sent_ = 0;

private:
    std::string head_;
    std::size_t endless_;
    std::size_t at_ = 0;
};

TEST(HTTPResponseReader, BodiesStopAtTheirLimitAsCutShort)
{
    // The same limit must hold for a body without a length, one whose stated length exceeds 32
    // bits, and a chunk of the largest positive 32-bit size.
    for (const char* head : {"HTTP/1.1 200 OK\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n",
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFF\r\n"}) {
        SCOPED_TRACE(head);
        // The source offers 4096 bytes more than the limit, so a reader that failed to stop would
        // be noticed.
        MemorySource source(head, kMaxHTTPBody + 4096);
        std::string content;
        std::int64_t length = 0;
        EXPECT_EQ(ReadHTTPResponse(source, content, length), HTTP_DONE);
        EXPECT_EQ(content.size(), kMaxHTTPBody);
        // Receives are at most 256 bytes each, so the allowance of 512 leaves room for less than
        // two of them past the limit.
        EXPECT_LT(source.sent_, kMaxHTTPBody + 512);
    }
    // A header line that never ends is cut off as well.
    MemorySource endless("HTTP/1.1 200 OK\r\nX-Long: ", kMaxHTTPBody + 4096);
    std::string content;
    std::int64_t length = 0;
    // The filler continues the header line, so no body ever begins: the status stands and the
    // content stays empty.
    EXPECT_EQ(ReadHTTPResponse(endless, content, length), HTTP_DONE);
    EXPECT_TRUE(content.empty());
}

// A demo that plays back one recorded outcome, or records what it is told.
class FakeDemo final : public HTTPTransferDemo {
public:
    bool PlayingBack() override { return playing; }
    bool Recording() override { return recording; }
    // Gives its outcome once, and only to the transfer it belongs to. Clearing due lets a test see
    // whether the outcome was taken, while a request with another id leaves it in place.
    bool ReplayTransfer(std::uint32_t id, int& result, std::string& content) override
    {
        ++asked;
        if (!due || id != dueId)
            return false;
        due = false;
        result = dueResult;
        content = dueContent;
        return true;
    }
    // Joins id, result and content with colons so that a whole recording can be compared as a list
    // of strings.
    void RecordTransfer(std::uint32_t id, int result, const std::string& content) override
    {
        records.push_back(std::to_string(id) + ":" + std::to_string(result) + ":" + content);
    }

    bool playing = false;
    bool recording = false;
    bool due = false;
    std::uint32_t dueId = 0;
    int dueResult = 0;
    std::string dueContent;
    int asked = 0;
    std::vector<std::string> records;
};

// The demo is a global pointer to a member of the fixture, so it must be cleared before the
// fixture is destroyed. Transfers local to a test body are gone by the time TearDown runs.
class HTTPDemoTest : public ::testing::Test {
protected:
    void SetUp() override { SetHTTPTransferDemo(&demo); }
    void TearDown() override { SetHTTPTransferDemo(nullptr); }
    FakeDemo demo;
};

TEST_F(HTTPDemoTest, PlaybackTakesTheOutcomeFromTheDemoWithoutASocket)
{
    demo.playing = true;
    // A real listener stands at the requested address, so a connection attempt during playback
    // would show up in Accept.
    platform::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:" + std::to_string(listener.Port()), kGet);
    EXPECT_FALSE(listener.Accept(200).IsOpen());
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);

    // An outcome of another transfer stays for its own.
    demo.due = true;
    // The id does not match, so asking for the result must neither finish this transfer nor use up
    // the outcome.
    demo.dueId = transfer.GetTransferId() + 100;
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
    EXPECT_TRUE(demo.due);

    demo.dueId = transfer.GetTransferId();
    demo.dueResult = HTTP_DONE;
    demo.dueContent = "recorded body";
    // The demo now holds the outcome for this id, so the wait ends by taking it from there.
    transfer.WaitFinish();
    EXPECT_FALSE(demo.due);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(transfer.GetContent(), "recorded body");
}

TEST_F(HTTPDemoTest, RecordingWritesEveryChangeOfTheResult)
{
    demo.recording = true;
    // The 300 ms delay keeps the transfer pending long enough for the first query to see that
    // state and have it recorded.
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody", false, 7, 300);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Url(), kGet);
    std::string id = std::to_string(transfer.GetTransferId());
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING); // the server waits before it answers
    transfer.WaitFinish();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE); // unchanged: nothing new written
    // Two entries are expected from three queries and a wait: pending, written as 2 with no
    // content, then done, written as 0 with the body.
    EXPECT_EQ(demo.records, (std::vector<std::string>{id + ":2:", id + ":0:body"}));
}

TEST(CrashReportUpload, TheMultipartBodyReachesTheServerByteForByte)
{
    platform_test::ScratchFolder scratch;
    // The length is given because the data contains a zero byte, at which a plain literal would
    // end after three characters. The line break, dashes and high byte check that nothing in the
    // attachment is altered or taken for a boundary.
    const std::string demoBytes("DMO\0\r\n--\xff", 9);
    ASSERT_TRUE(platform_test::WriteFileBytes(scratch / "last.dmo", demoBytes));
    LoopbackServer server("HTTP/1.1 200 OK\r\n\r\n", false, 64);

    CrashReport report = MakeCrashReport(nullptr, "", "Exception at 0001:00002A30", "line 1\r\nline 2");
    // The fields are set with b before a, yet the body below expects them in order of name and
    // ahead of the fixed fields.
    report.extraFields = {{"b_extra", "2"}, {"a_extra", "1"}};
    report.product = "Vorlane";
    report.version = "1.0";
    report.attach = true;
    report.attachmentPath = scratch / "last.dmo";
    HTTPTransfer transfer;
    EXPECT_FALSE(CrashCatcher::SubmitReport(transfer, report, "")); // not offered without a host
    ASSERT_TRUE(CrashCatcher::SubmitReport(transfer, report, server.Host()));
    // Polls for up to 500 * 10 ms = 5 s, so a stuck upload fails the checks below and does not
    // block the test.
    for (int i = 0; i < 500 && transfer.GetResultCode() != HTTP_DONE; ++i)
        platform::Sleep(10);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    server.Finish();

    // Every part opens with two dashes and the boundary from the header. The final delimiter of
    // the body has two more dashes after it.
    const std::string part = "-----------------------------7d3e1f30eec\r\nContent-Disposition: form-data; name=\"";
    const std::string body = part + "a_extra\"\r\n\r\n1\r\n" + part + "b_extra\"\r\n\r\n2\r\n" + part +
                             "prod\"\r\n\r\nVorlane\r\n" + part + "version\"\r\n\r\n1.0\r\n" + part +
                             "usertext\"\r\n\r\n\r\n" + part + "errortitle\"\r\n\r\nException at 0001:00002A30\r\n" +
                             part + "errortext\"\r\n\r\nline 1\r\nline 2\r\n" + part +
                             "demofile\"; filename=\"quobel.dmo\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                             demoBytes + "\r\n-----------------------------7d3e1f30eec--\r\n";
    // Content-Length is taken from the expected body, and the server uses the same header to
    // decide when the request is complete. A value that was too small could end its reading early.
    const std::string head = "POST /amberly_error.php HTTP/1.1\r\n"
                             "Content-Type: multipart/form-data; boundary=---------------------------7d3e1f30eec\r\n"
                             "User-Agent: Mozilla/4.0 (compatible; quobel)\r\n"
                             "Host: " + server.Host() + "\r\n"
                             "Content-Length: " + std::to_string(body.size()) + "\r\n"
                             "Connection: close\r\n\r\n";
    EXPECT_EQ(server.Received(), head + body);

    // A missing attachment sends an empty part.
    report.attachmentPath = scratch / "missing.dmo";
    // After the part's headers and their blank line comes the line break that belongs to the
    // closing delimiter, with no content between them.
    std::string request = BuildCrashReportRequest(report, "host");
    EXPECT_NE(request.find("application/octet-stream\r\n\r\n\r\n-----------------------------7d3e1f30eec--\r\n"),
              std::string::npos);
}

} // namespace
