// The command line, and the demo file read at start-up and written at the end.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "framework/app/KivoAppBase.h"
#include "framework/util/MTRand.h"
#include "framework/util/PathUtil.h"
#include "platform/system/FatalSignal.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"

namespace Kivo {

namespace {

// Turns the argument list into one string, splits it into name and value parameters, and from them
// chooses between playing and recording and settles demoFileName. When a demo is played,
// ReadDemoFile loads that file, LoadDemoFile checks it and fills the seed, markers, end count and
// demoBuffer, and the generator is then seeded. When one is recorded, BeginDemoRecording must open
// the temporary file first, because WriteDemoFile does nothing without it. EmitDemoFile and
// LoadDemoFile describe the same byte layout from two sides, so a change to one needs the matching
// change in the other.
constexpr uint32_t kDemoSignature = 0x42BEEF78;
constexpr uint32_t kDemoVersion = 2;
constexpr size_t kMaxVersionText = 255;

// Leading decimal digits (with an optional '-'), else 0.
int LeadingInt(const std::string& text) { return std::atoi(text.c_str()); }

// Reads the little-endian fields of a demo file; reading past the end is
// remembered instead of failing at once.
class ByteReader {
 public:
  // Keeps a reference, not a copy, so the vector must outlive the reader.
  explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  // Stops quietly at the end of the bytes and does not set short_, so a caller that needs the full
  // count must check the result itself.
  std::string Text(size_t count) {
    std::string text;
    for (size_t i = 0; i < count && pos_ < bytes_.size(); ++i) text.push_back(static_cast<char>(bytes_[pos_++]));
    return text;
  }
  size_t Remaining() const { return bytes_.size() - pos_; }
  size_t Position() const { return pos_; }
  bool Short() const { return short_; }

 private:
  // A short read consumes what is left and yields 0, so later number reads fail too, and one
  // Short() check can cover several reads in a row.
  uint64_t Take(int count) {
    if (Remaining() < static_cast<size_t>(count)) {
      short_ = true;
      pos_ = bytes_.size();
      return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[pos_++]) << (8 * i);
    return value;
  }
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
  bool short_ = false;
};

}  // namespace

// An argument with a space is wrapped whole: -demofile=my run.dmo becomes "-demofile=my run.dmo",
// which ParseCommandLineItem reads back as one item.
std::string KivoAppBase::BuildCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (i > 0) line += ' ';
    if (arg.find(' ') != std::string::npos || (i == 0 && arg.empty()))
      line += '"' + arg + '"';
    else
      line += arg;
  }
  return line;
}

// Skips the program name and hands on what follows the next blank. For "/opt/my game" -play, the
// closing quote is at 13, the blank at 14, and the parameters start at 15. A quote that never
// closes means no parameters.
void KivoAppBase::ParseCommandLine() {
  const std::string& line = commandLine;
  size_t start = 0;
  bool hasParameters = true;
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    if (close == std::string::npos)
      hasParameters = false;
    else
      start = close + 1;
  }
  if (hasParameters) {
    const size_t blank = line.find(' ', start);
    if (blank != std::string::npos) ParseCommandLineItem(line.substr(blank + 1));
  }
  commandLineParsed = true;
}

// Walks the text once, collecting into name until '=' and into value after it. Quotes are dropped,
// but keep spaces inside an item, and a closing quote ends the item: -demofile="a b.dmo" gives the
// value a b.dmo.
void KivoAppBase::ParseCommandLineItem(const std::string& parameters) {
  bool inQuotes = false;
  bool inValue = false;
  std::string name;
  std::string value;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    bool itemEnds = false;
    if (c == '"') {
      inQuotes = !inQuotes;
      if (!inQuotes) itemEnds = true;
    } else if (c == ' ' && !inQuotes) {
      itemEnds = true;
    } else if (c == '=') {
      inValue = true;
    } else if (inValue) {
      value += c;
    } else {
      name += c;
    }
    // The last item has no blank after it, so the final character ends it, after having been added
    // above.
    if (i + 1 == parameters.size()) itemEnds = true;
    // The name is empty for a second blank in a row or the blank after a closing quote; such an
    // end produces no parameter.
    if (itemEnds && !name.empty()) {
      HandleCmdLineParam(name, value);
      name.clear();
      value.clear();
      inValue = false;
    }
    if (shutdown) return;
  }
}

// Playing and recording exclude each other, so each choice clears the other flag and the last one
// on the command line wins.
void KivoAppBase::HandleCmdLineParam(const std::string& name, const std::string& value) {
  if (name == "-play") {
    playingDemo = true;
    recordingDemo = false;
  } else if (name == "-record") {
    recordingDemo = true;
    playingDemo = false;
  } else if (name == "-recnum") {
    // A missing, non-numeric or non-positive count becomes 5. With demos 3 to 7 present and keep
    // 5, demo 3 is deleted and the new one is number 8, leaving five.
    int keep = LeadingInt(value);
    if (keep < 1) keep = 5;
    const int number = FindHighestDemoNumber(demoFileBase, keep, true) + 1;
    demoFileName = MakeDemoPathAbsolute(demoFileBase + std::to_string(number) + ".dmo");
    recordingDemo = true;
    playingDemo = false;
  } else if (name == "-playnum") {
    // The value counts from the newest demo, starting at 1: with 7 as the highest, -playnum=3
    // gives back 2 and plays number 5. No value plays the newest.
    int back = LeadingInt(value) - 1;
    if (back < 0) back = 0;
    const int number = FindHighestDemoNumber(demoFileBase, back, false) - back;
    // Numbered demos are counted, written and played in one folder.
    demoFileName = MakeDemoPathAbsolute(demoFileBase + std::to_string(number) + ".dmo");
    playingDemo = true;
    recordingDemo = false;
  } else if (name == "-demofile") {
    demoFileName = MakeDemoPathAbsolute(value);
  } else if (name == "-crash") {
    // A write through a null pointer, even under the sanitizers: the
    // fatal-signal report follows.
    platform::CrashByNullWrite();
  } else if (name == "-screensaver") {
    screensaverMode = true;
  } else if (name == "-changedir") {
    startDirectory = value;
  } else {
    PopupW(GetString("INVALID_COMMANDLINE_PARAM", u"Invalid command line parameter: ") +
           platform::Cp1251ToWide(name));
    DoExit(0);
  }
}

// The folder is prepended without a separator, so GetAppDataFolder has to supply its own trailing
// one.
std::string KivoAppBase::MakeDemoPathAbsolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  if (path.size() > 1 && (path[1] == ':' || (path.size() > 2 && path[2] == '\\'))) return path;
  return GetAppDataFolder() + path;
}

// Returns 0 when no numbered demo exists, which makes the first recording number 1. The set is
// ordered, so its first entry is the oldest number and its last the highest.
int KivoAppBase::FindHighestDemoNumber(const std::string& base, int keep, bool deleteOldest) {
  const std::string folder = GetAppDataFolder();
  std::vector<platform::FindData> found;
  if (!platform::FindFiles(folder + base + "*.dmo", found) || found.empty()) return 0;
  std::set<int> numbers;
  for (const platform::FindData& entry : found) {
    if (entry.name.compare(0, base.size(), base) != 0) continue;
    const std::string rest = entry.name.substr(base.size());
    int number = 0;
    char tail[8] = {};
    // The number, then ".dmo" (the listing matched the extension already).
    if (std::sscanf(rest.c_str(), "%d%7s", &number, tail) >= 1) numbers.insert(number);
  }
  if (numbers.empty()) return 0;
  // At most one file goes per call. The set still holds the deleted number, so with keep 1 and
  // only demo 4, that file is deleted but 4 is returned and the next recording becomes 5.
  if (deleteOldest && keep - 1 < static_cast<int>(numbers.size()))
    platform::DeleteFile(folder + base + std::to_string(*numbers.begin()) + ".dmo");
  return *numbers.rbegin();
}

// Fields are stored as they are read, so a failed load can leave randomSeed, demoMarkers or
// demoEndCount already changed.
bool KivoAppBase::LoadDemoFile(const std::vector<uint8_t>& bytes, std::string& error) {
  ByteReader in(bytes);
  const std::string invalid = "Invalid demo file.";
  if (in.U32() != kDemoSignature || in.Short()) {
    error = invalid;
    return false;
  }
  const uint32_t version = in.U32();
  randomSeed = in.U32();
  size_t length = in.U16();
  if (in.Short()) {
    error = invalid;
    return false;
  }
  if (length > kMaxVersionText) length = kMaxVersionText;
  const std::string text = in.Text(length);
  // Also catches a version text cut off by the end of the file, which Text does not report.
  if (text != productVersion) {
    error = "This demo file appears to be for '" + text + "'";
    return false;
  }
  demoMarkers.clear();
  // Older versions have no marker block; their end count follows the version text directly.
  if (version >= 2) {
    // Sizes are unsigned: a length with its top bit set is simply too long.
    if (in.Remaining() < 4) {
      error = invalid;
      return false;
    }
    const uint32_t markerLength = in.U32();
    // Equality is refused too, because the end count must still follow: a block of 10 bytes with
    // 10 remaining leaves nothing for it.
    if (markerLength >= in.Remaining()) {
      error = invalid;
      return false;
    }
    Buffer markers;
    markers.SetData(bytes.data() + in.Position(), markerLength);
    // Only moves the reader past the block; the text is discarded.
    in.Text(markerLength);
    markers.SeekFront();
    const uint32_t count = markers.ReadLong();
    // Stopping at the end of the block keeps a huge count from looping on; the shortfall is then
    // rejected below.
    while (demoMarkers.size() < count && !markers.AtEnd()) {
      std::string name = markers.ReadString();
      // Read in its own statement, since the order in which function arguments are evaluated is
      // not fixed and the name must come first.
      const int at = static_cast<int>(markers.ReadLong());
      demoMarkers.emplace_back(std::move(name), at);
    }
    if (demoMarkers.size() < count) {
      error = invalid;
      return false;
    }
  }
  // Four bytes are the end count, and at least one byte of recorded data has to follow it.
  if (in.Remaining() <= 4) {
    error = invalid;
    return false;
  }
  demoEndCount = static_cast<int>(in.U32());
  demoBuffer.Clear();
  demoBuffer.WriteBytes(bytes.data() + in.Position(), in.Remaining());
  demoBuffer.SeekFront();
  return true;
}

bool KivoAppBase::ReadDemoFile(std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(demoFileName, bytes)) {
    error = "Demo file not found: " + demoFileName;
    return false;
  }
  if (!LoadDemoFile(bytes, error)) return false;
  // Must come after the load, which is what sets randomSeed.
  SRand(randomSeed);
  return true;
}

void KivoAppBase::EmitDemoFile(DemoBytesSink put, void* context) const {
  // Built from fixed pieces only, so a fatal-signal report can write it too.
  auto u32 = [&](uint32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    put(context, bytes, 4);
  };
  u32(kDemoSignature);
  u32(kDemoVersion);
  u32(randomSeed);
  const size_t versionLength = std::min(productVersion.size(), kMaxVersionText);
  // The length is capped at 255, so the high byte of this 16-bit field is always 0.
  const uint8_t versionHead[2] = {static_cast<uint8_t>(versionLength), 0};
  put(context, versionHead, 2);
  put(context, reinterpret_cast<const uint8_t*>(productVersion.data()), versionLength);
  // The marker block as Buffer::WriteLong and Buffer::WriteString lay it out.
  auto nameLength = [](const std::string& name) { return std::min(name.size(), Buffer::kMaxStringLength); };
  // The size precedes the block and the sink only moves forward, so it is summed beforehand. One
  // marker named Boss gives 4 for the count plus 2 + 4 + 4, or 14. The loop below must use the
  // same nameLength, or the reader loses its place.
  size_t markerBytes = 4;
  for (const auto& marker : demoMarkers) markerBytes += 2 + nameLength(marker.first) + 4;
  u32(static_cast<uint32_t>(markerBytes));
  u32(static_cast<uint32_t>(demoMarkers.size()));
  for (const auto& [name, at] : demoMarkers) {
    const size_t length = nameLength(name);
    const uint8_t lengthBytes[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    put(context, lengthBytes, 2);
    put(context, reinterpret_cast<const uint8_t*>(name.data()), length);
    u32(static_cast<uint32_t>(at));
  }
  // Comes back as demoEndCount when the demo is loaded.
  u32(static_cast<uint32_t>(updateCount));
  if (demoBuffer.GetDataPtr() != nullptr) put(context, demoBuffer.GetDataPtr(), demoBuffer.GetDataLen());
}

std::vector<uint8_t> KivoAppBase::BuildDemoFile() const {
  std::vector<uint8_t> out;
  EmitDemoFile(
      [](void* to, const uint8_t* bytes, size_t count) {
        static_cast<std::vector<uint8_t>*>(to)->insert(static_cast<std::vector<uint8_t>*>(to)->end(), bytes,
                                                        bytes + count);
      },
      &out);
  return out;
}

// Opening the temporary file now reveals an unwritable folder before the run, and leaves an
// existing demo of that name untouched until WriteDemoFile replaces it.
bool KivoAppBase::BeginDemoRecording() {
  demoTempName_ = demoFileName + ".tmp";
  demoFile_ = std::make_unique<platform::File>();
  if (demoFile_->Open(demoTempName_, platform::OpenMode::WriteCreateAlways)) {
    PrepareCrashDemo();
    return true;
  }
  demoFile_.reset();
  recordingDemo = false;
  MsgBox("Unable to write the demo file " + demoFileName + "; this run is not recorded.", "Demo Recording");
  return false;
}

void KivoAppBase::WriteDemoFile() {
  if (!recordingDemo || !demoFile_) return;
  const std::vector<uint8_t> bytes = BuildDemoFile();
  const bool written = demoFile_->Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
  demoFile_->Close();
  demoFile_.reset();
  // After an incomplete write the replacement is not even tried, so the earlier demo survives and
  // only the temporary file is removed.
  if (!written || !platform::ReplaceFile(demoTempName_, demoFileName)) {
    platform::DeleteFile(demoTempName_);
    DemoLog("the demo file " + demoFileName + " could not be written");
  }
}

}  // namespace Kivo
