// The debug keys, the on-screen overlays, the video statistics, numbered
// screenshots and the dump of every image in memory.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>

#include "framework/app/AppDisplay.h"
#include "framework/app/DebugOverlays.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/app/ModVal.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringPrintf.h"
#include "framework/util/StringUtil.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/FileSystem.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/text/CodePage.h"

namespace Kivo {

// Turns debug key presses into toggles, message boxes and files. The overlays work in two steps: a
// drawing method renders text into a small cached image held in the shared overlays object, and
// DrawOverlaysToScreen later copies the cached images onto the widget manager's picture. The
// overlays object is created on first use, by the F3 key or by whichever overlay draws first. The
// statistics box and the image dump both walk memoryImages under the image lock, while screenshots
// prefer the last presented frame and need no such walk.
DebugOverlays::~DebugOverlays() = default;

namespace {

constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyAlt = 0x12;
constexpr int kKeyF2 = 0x71;
constexpr int kKeyF3 = 0x72;
constexpr int kKeyF5 = 0x74;
constexpr int kKeyF8 = 0x77;
constexpr int kKeyF10 = 0x79;
constexpr int kKeyF11 = 0x7A;
const char* const kMenuSound = "c:\\windows\\media\\Windows XP Menu Command.wav";

// Texture pixel formats as the statistics and the image dump name them (no
// texture is ever made in the palette format, listed all the same).
constexpr int kTextureFormatCount = 4;
// Runs parallel to kTextureFormatNames: a format's code and its name must stand at the same index,
// and kTextureFormatCount must grow with both lists.
constexpr int kTextureFormatCodes[kTextureFormatCount] = {kTexFormatA8R8G8B8, kTexFormatA4R4G4B4, kTexFormatR5G6B5, 8};
const char* const kTextureFormatNames[kTextureFormatCount] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};

// The format's place in those lists, -1 for another code.
int TextureFormatIndex(int format) {
  for (int f = 0; f < kTextureFormatCount; ++f)
    if (format == kTextureFormatCodes[f]) return f;
  return -1;
}

// An unlisted format gives an empty string rather than null, so the result can be joined into a
// std::string directly.
const char* TextureFormatName(int format) {
  const int f = TextureFormatIndex(format);
  return f < 0 ? "" : kTextureFormatNames[f];
}

std::string Thousands(int value) { return WStringToString(FormatThousands(value)); }

void FillBlack(MemoryImage* image) {
  Graphics g(image);
  g.SetColor(Color(0, 0, 0));
  g.FillRect(0, 0, image->width, image->height);
}

// The callers pass the font's ascent as y for a top line, so y is the text's baseline, not its
// upper edge. The bytes are read as code page 1251 and widened before drawing.
void DrawLine(MemoryImage* image, Font* font, int x, int y, const std::string& text) {
  Graphics g(image);
  g.SetFont(font);
  g.SetColor(Color(255, 255, 255));
  g.DrawString(platform::Cp1251ToWide(text), x, y);
}

// Writes the 32-bit bits of an image as a PNG, or as a JPEG of quality 80.
bool WriteImageFile(bool jpeg, const std::string& path, MemoryImage* image) {
  const uint32_t* bits = image->GetBits();
  // An image that yields no pixels or has an empty side is refused here, before the size is
  // computed, so the casts to size_t never see a negative number.
  if (bits == nullptr || image->width <= 0 || image->height <= 0) return false;
  const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  // The encoder's image is given its own copy of the pixels, not the buffer that belongs to the
  // source image.
  auto* copy = new uint32_t[count];
  std::copy(bits, bits + count, copy);
  const ImageLib::Image file(image->width, image->height, copy);
  return jpeg ? ImageLib::WriteJPEGImage(path, &file, 80) : ImageLib::WritePNGImage(path, &file);
}

}  // namespace

// Plays nothing: the file's name only goes to the debug output.
void KivoAppBase::PlaySystemSound(const std::string& file) {
  platform::WriteDebugOutput("system sound: " + file + "\r\n");
}

// Returns true for F8, F10 and F11 only. F2, F3, F5 and Alt+R are acted on as well but still
// return false, so the result does not tell whether a key did something.
bool KivoAppBase::DebugKeyDown(int key) {
  WidgetManager& wm = *widgetManager;
  const bool shift = wm.IsKeyDown(kKeyShift);
  const bool control = wm.IsKeyDown(kKeyControl);
  const bool alt = wm.IsKeyDown(kKeyAlt);
  switch (key) {
    case kKeyF2:
      // The same key starts and stops the profiler. On stopping, the frame timer is reset after
      // the message box, so that the reset comes later than the time spent reading the report.
      if (FrameProfiler::IsRunning()) {
        FrameProfiler::Stop();
        MsgBox(FrameProfiler::Report(), "Perf Results");
        ResetFrameTimer();
      } else {
        ResetFrameTimer();
        FrameProfiler::Start(false);
      }
      return false;
    case kKeyF3:
      if (shift) {
        showFps = true;
        // Steps through modes 0 and 1 and back to 0. Shift also forces the overlay on, so Shift+F3
        // changes the mode without ever hiding it, while plain F3 only shows or hides.
        fpsMode = fpsMode + 1 > 1 ? 0 : fpsMode + 1;
      } else {
        showFps = !showFps;
      }
      wm.MarkAllDirty();
      if (showFps) {
        if (!overlays) overlays = std::make_unique<DebugOverlays>();
        overlays->timer.Start();
        overlays->frameCount = 0;
        overlays->framesPerSecond = 0;
        // Makes the next DrawFPSOverlay redraw at once instead of waiting out its one-second
        // interval, so figures from an earlier showing do not linger.
        overlays->reset = true;
      }
      return false;
    case kKeyF5:
      debugWireframe = !debugWireframe;
      // The flag is kept twice, in the application and in the shared 3D frame state; both must
      // change together.
      gD3DFrame.wireframe = debugWireframe;
      return false;
    case kKeyF8:
      if (shift) {
        Set3DAcceleration(!Is3DAccelerated(), true);
        // The state is asked again after the switch, so the box reports the mode actually in
        // force, not the one requested.
        MsgBox(StringPrintf("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch");
      } else {
        ShowVideoStats();
      }
      return true;
    case kKeyF10:
      if (control) {
        // Any speed other than 0.25 becomes 0.25, and 0.25 becomes 1.0: a speed of 2.0 goes to
        // 0.25 and then to 1.0, not back to 2.0. Control is tested before Shift, so holding both
        // changes the speed.
        updateSpeed = updateSpeed != 0.25 ? 0.25 : 1.0;
      } else if (shift) {
        updateSubState = 0;
        ResetFrameTimer();
      } else {
        updateSubState = 1;
      }
      return true;
    case kKeyF11:
      if (shift)
        DumpImages();
      else
        SaveScreenshot();
      return true;
    case 'R':
      // Without Alt this is an ordinary letter and must pass through untouched.
      if (!alt) return false;
      if (ReparseModVals()) {
        PlaySystemSound(kMenuSound);
      } else {
        // The message box took the key releases.
        for (bool& down : wm.mKeyDown) down = false;
      }
      return false;
    default:
      return false;
  }
}

// --- Overlays -----------------------------------------------------------------

std::vector<std::string> KivoAppBase::FpsOverlayLines() const {
  int total = 0;
  int free = 0;
  int playing = 0;
  int sounds = 0;
  // Without a sound manager the four counts stay zero and the lines are still produced, so the
  // number of lines never changes.
  if (soundManager) {
    soundManager->GetChannelStats(total, free, playing);
    sounds = soundManager->GetNumSounds();
  }
  // DrawFPSOverlay relies on the order: the first line is the heading and the rest are set
  // slightly apart below it. The channel line shows total, playing, free, which is not the order
  // in which GetChannelStats fills them.
  return {
      StringPrintf("FPS: %d", overlays ? overlays->framesPerSecond : 0),
      StringPrintf("n_triangles: %d", static_cast<int>(maxTriangles)),
      StringPrintf("n_texles: %d", static_cast<int>(maxTexels)),
      StringPrintf("n_pixels: %d", static_cast<int>(maxPixels)),
      StringPrintf("n_dp: %d", maxDrawCalls),
      StringPrintf("c(a, p, f): %d, %d, %d", total, playing, free),
      StringPrintf("snds: %d/ %d", sounds, 256),
  };
}

std::string KivoAppBase::DemoClockText() const {
  // Time left until the demo's end: remaining updates times the milliseconds of each. With 36610
  // updates left at 10 ms, that is 366100 ms, 366 whole seconds, shown as 00:06:06.
  const int seconds = (demoEndCount - updateCount) * frameTime / 1000;
  return StringPrintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

namespace {

// The widths also identify the owner of the shared overlay image: the frame-rate and mouse
// overlays each rebuild it when its width is not their own, so these two values must differ.
constexpr int kFpsOverlayWidth = 150;
constexpr int kSmallOverlayWidth = 50;  // the mouse position and the demo clock

// The frame-rate, mouse and clock overlays all get their images here, so they share one image mode
// and are all volatile.
std::unique_ptr<MemoryImage> MakeOverlayImage(DDInterface* display, int w, int h) {
  auto image = std::make_unique<DDImage>(display);
  image->Create(w, h);
  image->SetImageMode(false, false);
  image->SetVolatile(true);
  image->PurgeBits();
  return image;
}

}  // namespace

void KivoAppBase::DrawFPSOverlay() {
  if (!overlays) overlays = std::make_unique<DebugOverlays>();
  DebugOverlays& o = *overlays;
  if (!o.fpsFont) o.fpsFont.reset(CreateSysFont("Tahoma", 8, 0, false, false, false));
  const int lineHeight = o.fpsFont->GetHeight();
  // Each mode has an image of its own size: the frame-rate lines drawn
  // into the mouse overlay's small image would be cut off.
  if (!o.image || o.image->width != kFpsOverlayWidth) {
    o.image = MakeOverlayImage(GetDDInterface(), kFpsOverlayWidth, lineHeight * 6 + 24);
    o.reset = true;
  }
  // Counts every call, including those that return early below, so this method must run once per
  // drawn frame for the rate to be right.
  ++o.frameCount;
  const double elapsed = o.timer.GetDuration();
  // Between redraws the cached image stays as it is. The text is renewed after a full second, or
  // at once after a reset.
  if (elapsed < 1000 && !o.reset) return;
  if (o.reset) {
    o.reset = false;
    o.framesPerSecond = 0;
  } else {
    // Scales the count to one second and rounds to nearest: 90 frames in 1200 ms give 75. Elapsed
    // is at least 1000 here, so the division cannot meet zero.
    o.framesPerSecond = static_cast<int>(o.frameCount * 1000 / elapsed + 0.5);
  }
  o.timer.Start();
  o.frameCount = 0;
  FillBlack(o.image.get());
  const std::vector<std::string> lines = FpsOverlayLines();
  const int ascent = o.fpsFont->GetAscent();
  DrawLine(o.image.get(), o.fpsFont.get(), 2, ascent, lines[0]);
  for (size_t k = 1; k < lines.size(); ++k)
    DrawLine(o.image.get(), o.fpsFont.get(), 2, ascent + static_cast<int>(k) * lineHeight + 4, lines[k]);
}

void KivoAppBase::DrawMousePosOverlay(int x, int y) {
  if (!overlays) overlays = std::make_unique<DebugOverlays>();
  DebugOverlays& o = *overlays;
  if (!o.mouseFont) o.mouseFont.reset(CreateSysFont("Tahoma", 8, 0, false, false, false));
  // Takes over the image shared with the frame-rate overlay if that one drew last. Unlike the
  // other overlays, the text is redrawn on every call.
  if (!o.image || o.image->width != kSmallOverlayWidth)
    o.image = MakeOverlayImage(GetDDInterface(), kSmallOverlayWidth, o.mouseFont->GetHeight() + 1);
  FillBlack(o.image.get());
  DrawLine(o.image.get(), o.mouseFont.get(), 2, o.mouseFont->GetAscent(), StringPrintf("%d,%d", x, y));
}

void KivoAppBase::DrawDemoClockOverlay() {
  if (!overlays) overlays = std::make_unique<DebugOverlays>();
  DebugOverlays& o = *overlays;
  if (!o.clockFont) o.clockFont.reset(CreateSysFont("Tahoma", 8, 0, false, false, false));
  if (!o.clockImage) o.clockImage = MakeOverlayImage(GetDDInterface(), kSmallOverlayWidth, o.clockFont->GetHeight() + 1);
  const uint32_t now = platform::TickCount();
  // Redraws once per second of demo time: every 1000 ms at speed 1.0, every 4000 ms at 0.25. The
  // unsigned subtraction stays right when the tick counter wraps, and clockDrawn lets the first
  // call through before lastClockTick means anything.
  if (o.clockDrawn && now - o.lastClockTick < static_cast<uint32_t>(1000 / updateSpeed)) return;
  o.clockDrawn = true;
  o.lastClockTick = now;
  FillBlack(o.clockImage.get());
  DrawLine(o.clockImage.get(), o.clockFont.get(), 2, o.clockFont->GetAscent(), DemoClockText());
}

void KivoAppBase::DrawOverlaysToScreen() {
  if (!overlays || !overlays->image || widgetManager->mImage == nullptr) return;
  Graphics g(widgetManager->mImage);
  MemoryImage* image = overlays->image.get();
  // Sits in the lower right corner, 10 pixels from both edges. The clock below is placed 5 pixels
  // above this image, which is why its position depends on this image's height.
  g.DrawImage(image, width - image->width - 10, height - image->height - 10);
  if (playingDemo && overlays->clockImage) {
    MemoryImage* clock = overlays->clockImage.get();
    g.DrawImage(clock, width - clock->width - 10, height - image->height - clock->height - 15);
  }
}

// --- Video statistics -------------------------------------------------------------

std::string KivoAppBase::VideoStatsText() {
  // The host reports no video memory; textures are counted by their format.
  const int videoTotal = 0;
  // Both figures are zero, so the video memory line always reads as zero of zero.
  const int videoFree = 0;
  int images = 0;
  int textureTotal = 0;
  int formatCount[kTextureFormatCount] = {};
  int formatBytes[kTextureFormatCount] = {};
  {
    // Held only while the images are walked; the text is built from the local counts after the
    // lock is released.
    platform::RecursiveLockGuard guard(ImageLock());
    images = static_cast<int>(memoryImages.size());
    for (MemoryImage* image : memoryImages) {
      const TextureData* texture = image->textureData;
      if (texture == nullptr) continue;
      // Added before the format is looked up, so textures in an unlisted format count in the total
      // but in none of the per-format lines, which may then sum to less.
      textureTotal += texture->textureBytes;
      const int f = TextureFormatIndex(texture->format);
      if (f < 0) continue;
      ++formatCount[f];
      formatBytes[f] += texture->textureBytes;
    }
  }
  const int sounds = soundManager ? soundManager->GetNumSounds() : 0;
  std::string text;
  text += StringPrintf("3D-Mode is %s (3D is %s on this system)\r\n", Is3DAccelerated() ? "On" : "Off",
                       "Recommended");
  text += "VSyncUpdates is Off\r\n\r\n";
  text += StringPrintf("Num Images: %d\r\n", images);
  text += StringPrintf("Num Sounds: %d\r\n", sounds);
  text += "Video Memory: " + Thousands((videoTotal - videoFree) / 1024) + "/" + Thousands(videoTotal / 1024) +
          " KB\r\n";
  text += "Texture Memory: " + Thousands(textureTotal / 1024) + " KB\r\n";
  for (int f = 0; f < kTextureFormatCount; ++f)
    text += StringPrintf("%s: %d - %s KB\r\n", kTextureFormatNames[f], formatCount[f],
                         Thousands(formatBytes[f] / 1024).c_str());
  return text;
}

void KivoAppBase::ShowVideoStats() { MsgBox(VideoStatsText(), "Video Stats"); }

// --- Screenshots and the image dump ------------------------------------------------

std::string KivoAppBase::SaveScreenshot() {
  const std::string folder = GetAppDataFolder() + "_screenshots";
  MkDir(folder);
  const std::string prefix = folder + "/";
  int highest = 0;
  std::vector<platform::FindData> found;
  if (platform::FindFiles(prefix + "*.png", found)) {
    for (const platform::FindData& entry : found) {
      int number = 0;
      // A result of 1 means only that the number was read; the rest of the name is not checked, so
      // "image7b.png" also counts as 7. Names without the prefix are passed over.
      if (std::sscanf(entry.name.c_str(), "image%d.png", &number) == 1 && number > highest) highest = number;
    }
  }
  // One past the highest number, without filling gaps: with image1 and image5 present, the next is
  // image6. An empty folder starts at image1.
  const std::string path = prefix + "image" + std::to_string(highest + 1) + ".png";
  // The frame as it was presented, when the display gives it back;
  // otherwise the widgets drawn anew.
  bool written = false;
  std::vector<uint32_t> frame;
  int frameWidth = 0;
  int frameHeight = 0;
  if (ReadLastFrame(frame, &frameWidth, &frameHeight) && frameWidth > 0 && frameHeight > 0 &&
      frame.size() >= static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight)) {
    const size_t count = static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight);
    auto* copy = new uint32_t[count];
    // Forces full opacity, since the PNG would otherwise carry whatever the frame holds in its
    // alpha byte.
    for (size_t i = 0; i < count; ++i) copy[i] = frame[i] | 0xFF000000u;
    const ImageLib::Image file(frameWidth, frameHeight, copy);
    written = ImageLib::WritePNGImage(path, &file);
  } else {
    MemoryImage picture;
    picture.Create(width, height);
    {
      Graphics g(&picture);
      widgetManager->DrawWidgetsTo(&g);
    }
    written = WriteImageFile(false, path, &picture);
  }
  ResetFrameTimer();
  // An empty string tells the caller that nothing was written.
  return written ? path : std::string();
}

namespace {

struct ImageParts {
  int bits = 0;
  int palettized = 0;
  int surface = 0;
  int texture = 0;
  int nativeAlpha = 0;
  int rlAlpha = 0;
  int rlAdditive = 0;
  int Total() const { return bits + palettized + surface + texture + nativeAlpha + rlAlpha + rlAdditive; }
};

// Estimates an image's memory in bytes from its size and from which buffers exist. A 64 x 64 image
// with only 32-bit pixels counts 16384; with only palette indices it counts 4096 + 1024 = 5120.
// Texture bytes are taken as recorded, not computed.
ImageParts PartsOf(MemoryImage* image) {
  const int area = image->width * image->height;
  ImageParts parts;
  if (image->bits != nullptr) parts.bits = area * 4;
  if (auto* dd = dynamic_cast<DDImage*>(image); dd != nullptr && dd->surface) parts.surface = area * 4;
  if (image->colorIndices != nullptr) parts.palettized = area + 1024;
  if (image->nativeAlphaData != nullptr) parts.nativeAlpha = image->colorIndices != nullptr ? 1024 : area * 4;
  if (image->rlAlphaData != nullptr) parts.rlAlpha = area;
  if (image->rlAdditiveData != nullptr) parts.rlAdditive = area;
  if (image->textureData != nullptr) parts.texture = image->textureData->textureBytes;
  return parts;
}

std::string Cell(bool present, const std::string& content) {
  return "<TD>" + (present ? content : std::string("&nbsp;")) + "</TD>\n";
}

}  // namespace

void KivoAppBase::DumpImages() {
  const std::string dir = GetAppDataFolder() + "_dump";
  // Clears the previous dump first, so files from a run with more images do not remain beside the
  // new list.
  Deltree(dir);
  while (platform::MakeFolder(dir)) platform::Sleep(100);
  std::FILE* html = std::fopen((dir + "/imagelist.html").c_str(), "w");
  if (html == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::fputs("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", html);
  std::fputs(std::asctime(std::localtime(&now)), html);
  std::fputs("</B></FONT><BR>\n", html);

  // Held to the end of the dump, because the map below keeps bare pointers to the images while
  // their files are written.
  platform::RecursiveLockGuard guard(ImageLock());
  // Largest first. It has to be a multimap, as images of equal size share a key and a plain map
  // would drop all but one.
  std::multimap<int, MemoryImage*, std::greater<int>> bySize;
  int grand = 0;
  for (MemoryImage* image : memoryImages) {
    const int total = PartsOf(image).Total();
    grand += total;
    bySize.emplace(total, image);
  }
  std::fputs(("Total Image Allocation: " + Thousands(grand) + " bytes<BR>").c_str(), html);
  std::fputs("<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>", html);
  ImageParts sums;
  int n = 0;
  for (const auto& [total, image] : bySize) {
    const ImageParts p = PartsOf(image);
    sums.bits += p.bits;
    sums.palettized += p.palettized;
    sums.surface += p.surface;
    sums.texture += p.texture;
    sums.nativeAlpha += p.nativeAlpha;
    sums.rlAlpha += p.rlAlpha;
    sums.rlAdditive += p.rlAdditive;
    const std::string imageName = StringPrintf("img%04d.png", n);
    const std::string thumbName = StringPrintf("thumb%04d.jpg", n);
    // Advances for each listed image, even one that is skipped below for lack of pixels, so file
    // numbers always match row positions.
    ++n;
    std::string row = "<TR>\n";
    row += "<TD><A HREF=" + imageName + "><IMG SRC=" + thumbName + " WIDTH=64 HEIGHT=64></A></TD>\n";
    row += "<TD ALIGN=RIGHT>" + StringPrintf("%d x %d<BR>%s bytes", image->width, image->height, Thousands(total).c_str()) +
           "</TD>\n";
    row += Cell(p.bits != 0, "mBits<BR>" + Thousands(p.bits));
    row += Cell(p.palettized != 0, "Palletized<BR>" + Thousands(p.palettized));
    row += Cell(p.surface != 0, "DDSurface<BR>" + Thousands(p.surface));
    // Cell's text is built even when the cell turns out blank, so the null check has to be
    // repeated inside it.
    row += Cell(image->textureData != nullptr, std::string("Texture<BR>") +
                    (image->textureData != nullptr ? TextureFormatName(image->textureData->format) : "") + "<BR>" +
                    Thousands(p.texture));
    row += Cell(image->isVolatile, "Volatile");
    row += Cell(image->forced, "Forced");
    row += Cell(image->hasAlpha, "HasAlpha");
    row += Cell(image->hasTrans, "HasTrans");
    row += Cell(p.nativeAlpha != 0, "NativeAlpha<BR>" + Thousands(p.nativeAlpha));
    row += Cell(p.rlAlpha != 0, "RLAlpha<BR>" + Thousands(p.rlAlpha));
    row += Cell(p.rlAdditive != 0, "RLAdditive<BR>" + Thousands(p.rlAdditive));
    row += Cell(true, image->filePath);
    row += "</TR>\n";
    std::fputs(row.c_str(), html);

    MemoryImage copy(*image);
    const uint32_t* bits = copy.GetBits();
    if (bits == nullptr || copy.width <= 0 || copy.height <= 0) continue;
    MemoryImage thumb;
    thumb.Create(64, 64);
    uint32_t* out = thumb.GetBits();
    for (int i = 0; i < 64; ++i) {
      for (int j = 0; j < 64; ++j) {
        // Samples the middle of each of the 64 steps, and the result stays inside the image: for
        // width 100, column 0 reads pixel 0 and column 63 reads 6350 / 64 = 99. Small images
        // repeat pixels, and proportions are not kept.
        const int sx = static_cast<int>(copy.width * (j + 0.5)) / 64;
        const int sy = static_cast<int>(copy.height * (i + 0.5)) / 64;
        out[i * 64 + j] = bits[sy * copy.width + sx];
      }
    }
    thumb.BitsChanged();
    WriteImageFile(true, dir + "/" + thumbName, &thumb);
    WriteImageFile(false, dir + "/" + imageName, &copy);
  }
  std::string totals = "<TD>Totals</TD>\n";
  // The totals must follow the column order of the rows above: a label, five sums, four blanks
  // under the flag columns, three alpha sums and a blank under the path, fourteen cells in all. A
  // column added to the rows needs one here too.
  for (int value : {sums.Total(), sums.bits, sums.palettized, sums.surface, sums.texture})
    totals += "<TD>" + Thousands(value) + "</TD>\n";
  for (int i = 0; i < 4; ++i) totals += "<TD>&nbsp;</TD>\n";
  for (int value : {sums.nativeAlpha, sums.rlAlpha, sums.rlAdditive}) totals += "<TD>" + Thousands(value) + "</TD>\n";
  totals += "<TD>&nbsp;</TD>\n</TABLE></CENTER></BODY></HTML>";
  std::fputs(totals.c_str(), html);
  std::fclose(html);
}

}  // namespace Kivo
