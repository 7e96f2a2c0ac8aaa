#pragma once

// A switch that makes chosen file operations fail on purpose, so tests can
// show what the callers do when a disk refuses to open, write, close, sync
// or rename a file.  Nothing fails while the switch is off, and the check is
// then one atomic read.
//
// A fault names one step and a path suffix: every call of that step whose
// path ends with the suffix fails with the given host error code, until the
// switch is cleared.  A write or close fails for a file whose path matched
// when it was opened; a rename matches the source or the target path.

#include <string>
#include <string_view>

namespace platform {

enum class FileFaultStep {
    Open,   // File::Open
    Write,  // File::Write and File::WriteAt
    Close,  // File::Close (the descriptor is closed all the same)
    Sync,   // File::Flush and the sync before ReplaceFile's rename
    Rename, // ReplaceFile and MoveFileNoReplace
    FolderSync, // the sync of the folder after ReplaceFile's rename (the target's path)
};

// Arms one fault; a second call for the same step replaces it.
void SetFileFault(FileFaultStep step, std::string pathSuffix, int errorCode = 5 /* EIO */);
// Disarms every fault and sets the count of failed calls back to 0.
void ClearFileFaults();
// How many calls failed because of the switch since it was last cleared.
int FileFaultHits();

// For the file layer: true (and the hit counted) when the step must fail for
// this path; `errorCode` is then the code to report.
bool FileFaultFires(FileFaultStep step, std::string_view path, int& errorCode);
// Whether any fault is armed (the file layer then keeps paths of open files).
bool FileFaultsArmed();

// Makes a named pipe (FIFO) under the path, for tests that show what the
// readers and writers do with one where a file goes.
bool MakeNamedPipe(std::string_view path);

} // namespace platform
