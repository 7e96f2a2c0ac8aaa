#pragma once
// One raw HTTP/1.x request on a worker thread of its own, polled by its
// owner.  The caller gives the whole request text; the transfer takes only
// the host and port from the URL, connects, sends, and reads the status, the
// framing headers and the body (plain, with a Content-Length, or chunked).
//
// While a demo is recorded every change of the result is written to it, and
// while one plays back no socket is opened: the outcome comes from the demo
// (see HTTPTransferDemo).

#include "platform/system/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace Kivo {

enum HTTPResult : int {
    HTTP_DONE = 0,
    HTTP_IDLE = 1,
    HTTP_PENDING = 2,
    HTTP_NOT_FOUND = 3,      // the status was 404
    HTTP_BAD_STATUS = 4,     // another status than 200, or no readable status
    HTTP_ABORTED = 5,
    HTTP_SOCKET_FAILED = 6,  // no socket, or waiting on it failed
    HTTP_HOST_UNKNOWN = 7,
    HTTP_CONNECT_FAILED = 8,
    HTTP_SEND_FAILED = 9,
};

// A body stops here and counts as cut short.
constexpr std::size_t kMaxHTTPBody = std::size_t(16) << 20;

// Where a response is read from.
class HTTPByteSource {
public:
    virtual ~HTTPByteSource() = default;
    // Waits until bytes can be read (false when the wait failed).
    virtual bool WaitReadable() = 0;
    // Up to `bytes`; below 1 at the end of the stream or on failure.
    virtual long Receive(void* data, std::size_t bytes) = 0;
    // The transfer is to stop.
    virtual bool Stopped() = 0;
};

// Reads a response: HTTP_DONE with the body (also when it was cut short),
// HTTP_NOT_FOUND or HTTP_BAD_STATUS.  `contentLength` is the Content-Length
// header's value, 0 without one.  Receives take at most 256 bytes.
int ReadHTTPResponse(HTTPByteSource& source, std::string& content, std::int64_t& contentLength);

// The demo side of the transfers, given by the application that records or
// plays back a demo.
class HTTPTransferDemo {
public:
    virtual ~HTTPTransferDemo() = default;
    virtual bool PlayingBack() = 0;
    virtual bool Recording() = 0;
    // Playback: when the next due demo command is a transfer's outcome for
    // `id`, takes it and gives its result and content; otherwise leaves it.
    virtual bool ReplayTransfer(std::uint32_t id, int& result, std::string& content) = 0;
    // Recording: writes the outcome of transfer `id` with its time.
    virtual void RecordTransfer(std::uint32_t id, int result, const std::string& content) = 0;
};

// The demo link of every transfer; null (the default) for none.
void SetHTTPTransferDemo(HTTPTransferDemo* demo);

class HTTPTransfer {
public:
    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Resets, takes host and port from `url` ("scheme://host:port/path", or
    // a bare host; port 80 by default) and starts sending `request`.
    void SendRequest(const std::string& url, const std::string& request);
    // The worker stops at its next test (at most about 100 ms) with 5.
    void Abort();
    // Aborts a running worker and waits for it; then idle with a new id.
    void Reset();
    // Polls every 20 ms while the transfer is pending.
    void WaitFinish();
    // After the demo's news, the result (HTTPResult).
    int GetResultCode();
    // Valid once the result has left HTTP_PENDING.
    const std::string& GetContent() const { return content_; }
    std::int64_t GetContentLength() const { return contentLength_; }

    std::uint32_t GetTransferId() const { return id_; }
    const std::string& GetHost() const { return host_; }
    std::uint16_t GetPort() const { return port_; }

    // Exchanges the outcome with the demo being recorded or played back.
    void UpdateStatus();

private:
    class Connection;
    static void WorkerMain(void* self);
    void Work();
    void Fail(int code);

    std::atomic<std::uint32_t> id_;
    std::string request_;
    std::string url_;
    std::string host_;
    std::uint16_t port_ = 80;
    std::int64_t contentLength_ = 0;
    std::string content_;
    std::atomic<bool> pending_{false};
    std::atomic<bool> threadRunning_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<int> result_{HTTP_IDLE};
    int recordedResult_ = HTTP_IDLE;
    platform::Thread worker_;
    // Held while the worker is started; the worker takes it once before it
    // makes its outcome known, so whoever sees the outcome (and may then
    // reset or destroy the transfer) sees a start that has returned, also
    // when the request was sent from another thread.
    std::mutex workerMutex_;
};

// The process-wide transfer, made on first use and ended at exit.
HTTPTransfer& GetHTTPTransfer();

} // namespace Kivo
