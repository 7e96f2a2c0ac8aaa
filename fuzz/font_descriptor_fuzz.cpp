// Arbitrary bytes as a font descriptor script: every command and every value
// form runs without reading or writing out of bounds or recursing without end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/display/DDImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"

namespace {

// Every layer image is one small image, so image maps and their bounds run.
class FuzzHost : public Kivo::FontHost {
 public:
  FuzzHost() {
    record_.image = new Kivo::DDImage();
    record_.image->Create(64, 32);
  }
  ~FuzzHost() override { delete record_.image; }
  Kivo::SharedImageRef GetSharedImage(const std::string& path, const std::string&, bool* created) override {
    if (created) *created = false;
    if (path.find("missing") != std::string::npos) return Kivo::SharedImageRef();
    return Kivo::SharedImageRef(&record_);
  }

 private:
  Kivo::SharedImage record_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzHost host;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto* font = new Kivo::FontData();
  font->AddRef();
  font->LoadScriptBytes(&host, "fuzz/font.txt", bytes);
  for (const auto& entry : font->Defines()) (void)Kivo::DescParserW::ElementToText(entry.second);
  font->Release();
  return 0;
}
