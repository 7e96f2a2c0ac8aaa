/*
 * Turns a crash report into one HTTP request and hands it to a transfer in the background.
 * MakeCrashReport gathers the fields on the caller's thread, and SubmitReport copies them into a
 * SendJob and starts a thread. On that thread SendReport builds the request text and passes it to
 * SendRequest, so the attachment is read there too. The transfer itself is only pointed to and has
 * to outlive the sending.
 */
#include "framework/net/CrashReport.h"

#include "framework/app/KivoAppBase.h"
#include "framework/net/HTTPTransfer.h"
#include "platform/files/FileSystem.h"
#include "platform/system/Thread.h"

#include <memory>
#include <vector>

namespace Kivo {

namespace {

// The head names the boundary as it stands here. In the body each delimiter puts "--" before it,
// and the closing one "--" after it as well, so all uses must share this constant.
const char kBoundary[] = "---------------------------7d3e1f30eec";

void AddPart(std::string& body, const std::string& name, const std::string& value)
{
    body += "--";
    body += kBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

struct SendJob {
    HTTPTransfer* transfer;
    CrashReport report;
    std::string submitHost;
};

void SendReport(void* argument)
{
    // Takes over the job from SubmitReport, so it is freed however this function ends.
    std::unique_ptr<SendJob> job(static_cast<SendJob*>(argument));
    job->transfer->SendRequest(job->submitHost, BuildCrashReportRequest(job->report, job->submitHost));
}

} // namespace

CrashReport MakeCrashReport(KivoAppBase* app, const std::string& userText, const std::string& errorTitle,
                            const std::string& errorText)
{
    CrashReport report;
    if (app) {
        app->AddCrashReportFields(report.extraFields);
        report.product = app->productName;
        report.version = app->productVersion;
        std::string extra = app->GetExtraCrashText();
        // An empty name leaves attach false, and the form then has no "demofile" part at all.
        if (!extra.empty()) {
            report.attachmentPath = std::move(extra);
            report.attach = true;
        }
    }
    report.userText = userText;
    report.errorTitle = errorTitle;
    report.errorText = errorText;
    return report;
}

std::string BuildCrashReportRequest(const CrashReport& report, const std::string& submitHost)
{
    std::string body;
    for (const auto& [name, value] : report.extraFields)
        AddPart(body, name, value);
    AddPart(body, "prod", report.product);
    AddPart(body, "version", report.version);
    AddPart(body, "usertext", report.userText);
    AddPart(body, "errortitle", report.errorTitle);
    AddPart(body, "errortext", report.errorText);
    if (report.attach) {
        std::vector<std::uint8_t> file;
        // Whatever a failed read left behind is dropped, so the part is complete but empty and the
        // rest of the report still goes out.
        if (!platform::ReadWholeFile(report.attachmentPath, file))
            file.clear();
        body += "--";
        body += kBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"quobel.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n";
        body.append(file.begin(), file.end());
        body += "\r\n";
    }
    body += "--";
    body += kBoundary;
    body += "--\r\n";

    // The head is put together last because Content-Length needs the finished body, counted in
    // bytes from the first delimiter to the final line end.
    std::string request = "POST /amberly_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += kBoundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; quobel)\r\n";
    request += "Host: " + submitHost + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    return request + body;
}

bool CrashCatcher::SubmitReport(HTTPTransfer& transfer, const CrashReport& report, const std::string& submitHost)
{
    if (submitHost.empty())
        return false;
    auto* job = new SendJob{&transfer, report, submitHost};
    platform::Thread sender;
    // Once the thread has started, the job belongs to SendReport and must not be touched here.
    // Only a failed start leaves it to be deleted.
    if (!sender.Start(&SendReport, job)) {
        delete job;
        return false;
    }
    return true; // the sender runs on to its end by itself
}

} // namespace Kivo
