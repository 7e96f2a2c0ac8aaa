#pragma once
// The crash report as a multipart form, sent as one HTTP POST to the report
// server's "/amberly_error.php".
//
// Nothing offers the upload: no report server is set, and the form carries
// the report and the recorded demo (keystrokes and clipboard text among it)
// over plain HTTP.  Offering it would need HTTPS with a certificate check
// and the user's consent naming the attachment.

#include <map>
#include <string>

namespace Kivo {

class HTTPTransfer;
class KivoAppBase;

struct CrashReport {
    // The application's own fields (KivoAppBase::AddCrashReportFields), sent
    // first in the order of the map.
    std::map<std::string, std::string> extraFields;
    std::string product;
    std::string version;
    std::string userText;
    std::string errorTitle;
    std::string errorText;
    // The demo file sent with the report, as "quobel.dmo".
    bool attach = false;
    std::string attachmentPath;
};

// The report's fields from `app` (none without one) and the texts given;
// the file the application names (GetExtraCrashText) is attached.
CrashReport MakeCrashReport(KivoAppBase* app, const std::string& userText, const std::string& errorTitle,
                            const std::string& errorText);

// The whole request: the head naming `submitHost` and the body's length,
// then the form.  An attachment that cannot be read sends an empty part.
std::string BuildCrashReportRequest(const CrashReport& report, const std::string& submitHost);

class CrashCatcher {
public:
    // Builds the request and starts `transfer` on it on a thread of its
    // own; returns once that thread has started.  False for an empty submit
    // host (the upload is not offered) or when no thread starts.
    static bool SubmitReport(HTTPTransfer& transfer, const CrashReport& report, const std::string& submitHost);
};

} // namespace Kivo
