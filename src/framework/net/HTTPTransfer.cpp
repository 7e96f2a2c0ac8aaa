/*
 * Runs one HTTP request at a time on a worker thread and leaves the outcome in atomics that the
 * owner polls. SendRequest clears the previous transfer, takes host and port from the url and
 * starts Work, which resolves, connects, sends and then lets ReadHTTPResponse read through a
 * Connection. stop_ ends the worker's loops, result_ holds the code, and threadRunning_ and
 * pending_ tell the owner when the worker is through. GetResultCode and WaitFinish also consult
 * the demo, which records results as they change or supplies them in place of the network.
 */
#include "framework/net/HTTPTransfer.h"

#include "framework/util/StringUtil.h"
#include "platform/system/Clock.h"
#include "platform/system/Socket.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace Kivo {

namespace {

constexpr int kWaitMs = 100;
constexpr int kPollMs = 20;
constexpr std::size_t kReceiveBytes = 256;

std::atomic<std::uint32_t> g_nextId{1};
std::atomic<HTTPTransferDemo*> g_demo{nullptr};

// The constructor, Reset and SendRequest each draw an id, and SendRequest draws a second one
// through Reset. The ids handed to the demo therefore depend on the order of these calls.
std::uint32_t NewId()
{
    return g_nextId.fetch_add(1);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The leading decimal number of a header value, with an optional "-";
// saturated far beyond any body that is read.
std::int64_t HeaderNumber(std::string_view text)
{
    std::size_t i = 0;
    bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    std::int64_t value = 0;
    // Reading stops at the first other character: "12ab" gives 12, and text without digits gives
    // 0. The clamp at every step keeps the next multiplication by ten within 64 bits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t(1) << 40);
    return negative ? -value : value;
}

void LogCutShort()
{
    vanto::warning_log().line() << "HTTP response cut short at " << kMaxHTTPBody << " bytes" << std::endl;
}

} // namespace

// Parses as bytes arrive and keeps its place between pieces in the locals below. Only a bad status
// line returns early. A closed connection, a stop, a malformed chunk size and a body cut at the
// limit all return HTTP_DONE with what was collected, so content can be shorter than
// contentLength.
int ReadHTTPResponse(HTTPByteSource& source, std::string& content, std::int64_t& contentLength)
{
    content.clear();
    contentLength = 0;
    std::string buffer; // received and not yet consumed from `read` on
    std::size_t read = 0;
    std::size_t scan = 0;
    bool headersDone = false;
    bool chunked = false;
    std::int64_t chunkLeft = 0;
    std::int64_t contentLeft = 0;
    std::size_t skipLeft = 0; // the line end after a chunk, not yet received
    std::size_t searchFrom = 0; // no line end lies before this
    auto available = [&] { return buffer.size() - read; };
    // The end of the line at `read`, npos until it has arrived; each byte is
    // searched once however slowly a long line comes.
    auto lineEnd = [&] {
        std::size_t end = buffer.find("\r\n", std::max(read, searchFrom));
        // After a miss the last byte is searched again, since it may be a "\r" whose "\n" is still
        // to come. With 16 bytes received and no line end, the next search starts at 15.
        searchFrom = end == std::string::npos ? std::max(read, buffer.size() - std::min<std::size_t>(buffer.size(), 1))
                                              : end + 2;
        return end;
    };
    auto take = [&](std::size_t n) {
        // content is at most kMaxHTTPBody long, so the subtraction cannot wrap, whereas adding n
        // to the size would have to be checked for overflow.
        if (n > kMaxHTTPBody - content.size()) {
            content.append(buffer, read, kMaxHTTPBody - content.size());
            LogCutShort();
            return false;
        }
        content.append(buffer, read, n);
        read += n;
        return true;
    };

    while (!source.Stopped()) {
        // An unmoved read means the last round could do nothing with the bytes at hand, so only
        // then are more received. Bytes left over from a round that made progress are parsed
        // first, as waiting for the server could stall with the answer already in the buffer.
        if (scan == read) {
            // Consumed bytes are dropped, so the buffer holds one piece at most
            // besides what waits for its line end.
            buffer.erase(0, read);
            searchFrom -= std::min(searchFrom, read);
            read = scan = 0;
            // Body bytes leave the buffer at once, so only an unfinished header or chunk size line
            // can grow this far.
            if (buffer.size() > kMaxHTTPBody) {
                LogCutShort();
                break;
            }
            source.WaitReadable();
            char piece[kReceiveBytes];
            long n = source.Receive(piece, sizeof piece);
            if (n < 1)
                break;
            buffer.append(piece, static_cast<std::size_t>(n));
        }
        scan = read;

        while (!headersDone) {
            std::size_t end = lineEnd();
            if (end == std::string::npos)
                break;
            std::string_view line(buffer.data() + read, end - read);
            read = end + 2;
            // In "HTTP/1.1 200 OK" the three characters from index 9 are "200".
            if (StartsWith(line, "HTTP/1.")) {
                // "HTTP/1.x nnn": a shorter line has no status to read.
                std::string_view status = line.size() < 12 ? std::string_view() : line.substr(9, 3);
                if (status == "404")
                    return HTTP_NOT_FOUND;
                if (status != "200")
                    return HTTP_BAD_STATUS;
            } else if (line == "Transfer-Encoding: chunked" ||
                       (StartsWith(line, "Transfer-Encoding: ") && line.substr(19) != "identity")) {
                chunked = true;
            } else if (StartsWith(line, "Content-Length: ")) {
                contentLeft = HeaderNumber(line.substr(16));
                contentLength = contentLeft;
            } else if (line.empty()) {
                headersDone = true;
            }
        }
        if (!headersDone)
            continue;

        if (chunked) {
            // The two bytes after a chunk may arrive in separate pieces, so they are counted off
            // before the next size line is looked for. Otherwise they would be read as an empty
            // size and end the body.
            std::size_t skip = std::min(skipLeft, available());
            read += skip;
            skipLeft -= skip;
            if (skipLeft > 0)
                continue;
            if (chunkLeft == 0) {
                std::size_t end = lineEnd();
                if (end == std::string::npos)
                    continue;
                int size = 0;
                std::string line = Trim(std::string_view(buffer.data() + read, end - read));
                // A size that does not parse, the last chunk (0) and a
                // negative size all end the body.
                if (!StringToInt("0x" + line, &size) || size <= 0)
                    break;
                read = end + 2;
                chunkLeft = size;
            }
            std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(chunkLeft, std::int64_t(available())));
            if (n < 1)
                continue;
            if (!take(n))
                break;
            chunkLeft -= static_cast<std::int64_t>(n);
            if (chunkLeft == 0)
                skipLeft = 2;
        } else if (contentLeft < 0) {
            break; // a negative length ends the body
        } else if (contentLeft == 0) {
            // No length: the body ends when the server closes.
            if (!take(available()))
                break;
        } else {
            std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(contentLeft, std::int64_t(available())));
            if (!take(n))
                break;
            contentLeft -= static_cast<std::int64_t>(n);
            // The loop must end here, because in the next round a contentLeft of 0 would mean a
            // body without a length and wait for the server to close.
            if (contentLeft == 0)
                break;
        }
    }
    return HTTP_DONE;
}

void SetHTTPTransferDemo(HTTPTransferDemo* demo)
{
    g_demo.store(demo);
}

// The worker's socket as the response reader's source: every wait wakes at
// least every 100 ms to test the stop flag.
class HTTPTransfer::Connection final : public HTTPByteSource {
public:
    explicit Connection(HTTPTransfer& owner) : owner_(owner) {}
    platform::TcpSocket socket;

    // False (after failing with 6) when the wait failed; true when ready or
    // when the transfer is to stop.
    bool Wait(bool write)
    {
        while (!owner_.stop_.load()) {
            platform::SocketWait got = write ? socket.WaitWritable(kWaitMs) : socket.WaitReadable(kWaitMs);
            if (got == platform::SocketWait::Ready)
                return true;
            if (got == platform::SocketWait::Failed) {
                owner_.Fail(HTTP_SOCKET_FAILED);
                return false;
            }
        }
        // Being stopped also counts as true, so callers test stop_ again before they go on.
        return true;
    }
    bool WaitReadable() override { return Wait(false); }
    long Receive(void* data, std::size_t bytes) override { return socket.Receive(data, bytes); }
    bool Stopped() override { return owner_.stop_.load(); }

private:
    HTTPTransfer& owner_;
};

HTTPTransfer::HTTPTransfer() : id_(NewId()) {}

HTTPTransfer::~HTTPTransfer()
{
    Abort();
    // The flag has to fall before the lock is taken. A worker that has not yet passed its own lock
    // in Work would wait for the mutex while Join waits for the worker.
    while (threadRunning_.load())
        platform::Sleep(kPollMs);
    std::lock_guard<std::mutex> started(workerMutex_);
    worker_.Join();
}

// The code is stored before the stop flag. A later call replaces the code, so a failed wait during
// connecting ends up as HTTP_CONNECT_FAILED.
void HTTPTransfer::Fail(int code)
{
    result_.store(code);
    stop_.store(true);
}

// Waits in Reset for a running transfer to end, then returns without waiting for the new one. The
// request is sent exactly as given, and of the url only host and port are used.
void HTTPTransfer::SendRequest(const std::string& url, const std::string& request)
{
    Reset();
    id_.store(NewId());
    url_ = url;
    request_ = request;
    stop_.store(false);
    aborted_.store(false);
    content_.clear();
    contentLength_ = 0;
    port_ = 80;
    // For "//host:8080/a" start is 2 and end is 11, which leaves "host:8080"; the colon then
    // splits it into "host" and port 8080. Without "//" the host begins at the first character.
    std::size_t start = url.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    std::size_t end = url.find('/', start);
    host_ = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t colon = host_.find(':');
    if (colon != std::string::npos) {
        port_ = static_cast<std::uint16_t>(HeaderNumber(std::string_view(host_).substr(colon + 1)));
        host_.resize(colon);
    }
    result_.store(HTTP_PENDING);
    pending_.store(true);
    HTTPTransferDemo* demo = g_demo.load();
    if (demo && demo->PlayingBack())
        return; // the outcome comes from the demo
    // Set before the start, since a quick worker may clear it before Start returns, and a later
    // store would mark a finished thread as running.
    threadRunning_.store(true);
    std::lock_guard<std::mutex> starting(workerMutex_);
    worker_.Join();
    if (!worker_.Start(&HTTPTransfer::WorkerMain, this)) {
        Fail(HTTP_SOCKET_FAILED);
        threadRunning_.store(false);
        pending_.store(false);
    }
}

void HTTPTransfer::WorkerMain(void* self)
{
    static_cast<HTTPTransfer*>(self)->Work();
}

// Each step runs only while stop_ is clear, so a failure or an Abort falls through to the common
// end, which closes the socket and publishes the result.
void HTTPTransfer::Work()
{
    Connection connection(*this);
    if (!connection.socket.Create())
        Fail(HTTP_SOCKET_FAILED);
    std::uint32_t address = 0;
    if (!stop_.load() && !platform::ResolveHost(host_, address))
        Fail(HTTP_HOST_UNKNOWN);
    if (!stop_.load()) {
        platform::ConnectResult connected = connection.socket.Connect(address, port_);
        if (connected == platform::ConnectResult::Failed ||
            (connected == platform::ConnectResult::InProgress && !connection.Wait(true)))
            Fail(HTTP_CONNECT_FAILED);
    }
    while (!stop_.load() && !request_.empty()) {
        connection.Wait(true); // the send is tried even after a failed wait
        long sent = connection.socket.Send(request_.data(), request_.size());
        if (sent < 1) {
            Fail(HTTP_SEND_FAILED);
            break;
        }
        // A send may take only part of the request; the rest stays in request_ for the next round.
        request_.erase(0, static_cast<std::size_t>(sent));
    }
    if (!stop_.load()) {
        std::string content;
        std::int64_t length = 0;
        int outcome = ReadHTTPResponse(connection, content, length);
        // Once the result has left 2 the owner may read the content: a
        // failed wait keeps it as it was.
        if (result_.load() == HTTP_PENDING) {
            content_ = std::move(content);
            contentLength_ = length;
        }
        if (outcome != HTTP_DONE)
            Fail(outcome);
    }
    connection.socket.Close();
    {
        // SendRequest holds this lock while it starts the thread, so the worker cannot report its
        // end before worker_ is fully set up.
        std::lock_guard<std::mutex> started(workerMutex_);
    }
    if (aborted_.load()) {
        stop_.store(true);
        result_.store(HTTP_ABORTED);
    } else {
        // Only a result still pending becomes HTTP_DONE; a code stored by Fail stays.
        int running = HTTP_PENDING;
        result_.compare_exchange_strong(running, HTTP_DONE);
    }
    // The flags are cleared after the result, so whoever sees them fall finds the final code.
    // pending_ comes last: when WaitFinish returns, threadRunning_ is already false and Reset can
    // join.
    threadRunning_.store(false);
    pending_.store(false);
}

// Only raises the flags and returns. The worker notices them at its next check and stores
// HTTP_ABORTED itself.
void HTTPTransfer::Abort()
{
    aborted_.store(true);
    stop_.store(true);
}

void HTTPTransfer::Reset()
{
    if (threadRunning_.load()) {
        Abort();
        WaitFinish();
    }
    {
        // A worker that ended by itself still has to be joined before worker_ can be started
        // again.
        std::lock_guard<std::mutex> started(workerMutex_);
        worker_.Join();
    }
    pending_.store(false);
    result_.store(HTTP_IDLE);
    recordedResult_ = HTTP_IDLE;
    id_.store(NewId());
    content_.clear();
    url_.clear();
    request_.clear();
    stop_.store(false);
    aborted_.store(false);
}

// Polls the demo while waiting, because during playback no worker runs and only UpdateStatus can
// clear pending_.
void HTTPTransfer::WaitFinish()
{
    while (pending_.load()) {
        UpdateStatus();
        platform::Sleep(kPollMs);
    }
}

int HTTPTransfer::GetResultCode()
{
    UpdateStatus();
    return result_.load();
}

void HTTPTransfer::UpdateStatus()
{
    HTTPTransferDemo* demo = g_demo.load();
    if (!demo)
        return;
    if (demo->PlayingBack()) {
        int result = 0;
        std::string content;
        if (demo->ReplayTransfer(id_.load(), result, content)) {
            content_ = std::move(content);
            recordedResult_ = result;
            result_.store(result);
            // While a worker is running, clearing pending_ is left to it, so that WaitFinish does
            // not return before the thread is through.
            if (result != HTTP_PENDING && !threadRunning_.load())
                pending_.store(false);
        }
    } else if (demo->Recording()) {
        int result = result_.load();
        // Only a change is recorded, however often the owner polls. The content is left out while
        // the result is pending, as the worker may still be about to write it.
        if (result != recordedResult_) {
            demo->RecordTransfer(id_.load(), result, result == HTTP_PENDING ? std::string() : content_);
            recordedResult_ = result;
        }
    }
}

// One shared transfer, made at the first call. Its destructor runs at program exit and waits there
// for a worker still running.
HTTPTransfer& GetHTTPTransfer()
{
    static HTTPTransfer transfer;
    return transfer;
}

} // namespace Kivo
