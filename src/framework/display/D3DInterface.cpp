/*
 * Owns the Direct3D device and keeps track of the textures made for images. InitFromDisplay copies
 * the display's settings and InitDevice builds the driver and device; then SetupDrawState prepares
 * each draw, opening a scene when needed, and Flush ends the scene and presents it. textureImages
 * and renderTargetImages list images with data on the device, so ReleaseTextures can take it back
 * before a reset or in Cleanup, and CreateImageTexture makes it again on demand. The texture
 * limits and gLinearFilter are globals, shared between D3DInterface objects.
 */
#include "framework/display/D3DInterface.h"

#include <algorithm>
#include <cstring>

#include "framework/display/D3DImage.h"
#include "framework/display/D3DResource.h"
#include "framework/display/DDInterface.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "platform/display/DisplayDevice.h"
#include "platform/window/Window.h"
#include "vanto/ScopeProfiler.h"

namespace Kivo {

using namespace device3d;

int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMaxTextureAspectRatio = 1;
int gTextureFormats = 0;
bool gLinearFilter = false;
std::string gD3DErrorText;
D3DFrameState gD3DFrame;

namespace {

// A local static is made on first use, so a sink can be set even while other files' statics are
// still being constructed.
std::function<void(const std::string&)>& ErrorSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// The default device maker: presents into the display's primary surface
// and waits for its vertical blank.
std::unique_ptr<Driver> DefaultDriver(D3DInterface& d3d) {
  DriverConfig config;
  if (d3d.display != nullptr && d3d.display->Device() != nullptr) {
    platform::DisplayDevice* dev = d3d.display->Device();
    config.presentTarget = dev->Primary();
    // The callbacks keep bare pointers to the display and its device, so both must outlive the
    // driver.
    config.waitVerticalBlank = [dev]() { dev->WaitForVerticalBlank(); };
    DDInterface* dd = d3d.display;
    // Asks for the window's position when it runs, because the window can move. Without a window,
    // or in full screen, x and y keep the values they came with.
    config.presentOrigin = [dd](int& x, int& y) {
      if (dd->hwnd == nullptr || !dd->windowed) return;
      const platform::Point p = dd->hwnd->ClientToScreen(platform::Point{0, 0});
      x = p.x;
      y = p.y;
    };
    const platform::PixelFormat& f = dev->Format();
    // A green mask of 0x07E0 has six bits, which means 5-6-5; other 16-bit layouts are taken as
    // 5-5-5, and every other depth as 32-bit.
    config.displayFormat = f.bitCount == 16 ? (f.greenMask == 0x07E0u ? Format::R5G6B5 : Format::X1R5G5B5)
                                            : Format::X8R8G8B8;
    config.displayWidth = dev->DesktopSize().width;
    config.displayHeight = dev->DesktopSize().height;
  }
  return std::make_unique<Driver>(config);
}

}  // namespace

void SetD3DErrorSink(std::function<void(const std::string&)> sink) { ErrorSink() = std::move(sink); }

// True means failure, so callers can leave at once. The text stays in gD3DErrorText until
// InitFromDisplay or a Flush that ends a scene clears it, and a null label is allowed.
bool CheckD3DError(HRESULT3D result, const char* label) {
  if (result == Result::Ok) return false;
  gD3DErrorText = std::string(label ? label : "") + ": " + platform::DisplayResultName(result);
  if (ErrorSink()) ErrorSink()(gD3DErrorText);
  return true;
}

D3DInterface::D3DInterface() {
  // The limits are globals that an earlier interface may have raised, so they go back to 64 until
  // InitDevice learns the real ones.
  gMinTextureWidth = 64;
  gMinTextureHeight = 64;
  gMaxTextureWidth = 64;
  gMaxTextureHeight = 64;
  gMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface() { Cleanup(); }

// Makes a private state on first use when none was supplied, so callers need no null check.
DisplayAppState& D3DInterface::App() {
  if (appState != nullptr) return *appState;
  if (!ownState_) ownState_ = std::make_unique<DisplayAppState>();
  return *ownState_;
}

bool D3DInterface::InitFromDisplay(DDInterface* dd) {
  gD3DErrorText.clear();
  display = dd;
  if (dd != nullptr) {
    window = dd->hwnd;
    width = dd->width;
    height = dd->height;
    windowed = dd->windowed;
    // A state set before this call is kept in preference to the display's.
    if (appState == nullptr) appState = dd->appState;
  }
  return InitDevice();
}

bool D3DInterface::InitDevice() {
  d3d = driverFactory_ ? driverFactory_(*this) : DefaultDriver(*this);
  if (!d3d) return false;
  presentParams = PresentParams{};
  presentParams.backBufferWidth = width;
  presentParams.backBufferHeight = height;
  presentParams.backBufferCount = 2;
  framesToClear = 2;
  presentParams.enableAutoDepthStencil = false;
  Format mode = Format::Unknown;
  int modeWidth = 0, modeHeight = 0;
  if (CheckD3DError(d3d->GetAdapterDisplayMode(mode, modeWidth, modeHeight), "") || mode == Format::Unknown)
    return false;
  // Back buffers take the format of the current display mode, which is why an unknown mode ends
  // the set-up above.
  presentParams.backBufferFormat = mode;
  presentParams.windowed = windowed;
  if (!windowed) {
    presentParams.fullScreenRefreshRate = 0;
    presentParams.fullScreenPresentationInterval = 0x80000000u;
  }
  presentParams.swapEffect = App().waitForVSync ? SwapEffect::CopyVSync : SwapEffect::Discard;
  if (CheckD3DError(d3d->CreateDevice(window, presentParams, device), "CreateDevice")) return false;
  Caps caps;
  if (CheckD3DError(device->GetDeviceCaps(caps), "")) return false;
  gMinTextureWidth = 2;
  gMinTextureHeight = 2;
  // The limit of 1 << 30 keeps the cast to int positive: a reported 0xFFFFFFFF would otherwise
  // become -1.
  gMaxTextureWidth = static_cast<int>(std::min<uint32_t>(caps.maxTextureWidth, 1u << 30));
  gMaxTextureHeight = static_cast<int>(std::min<uint32_t>(caps.maxTextureHeight, 1u << 30));
  gMaxTextureAspectRatio = static_cast<int>(std::min<uint32_t>(caps.maxTextureAspectRatio, 1u << 30));
  gLinearFilter = false;
  // A maximum width of 0 is no usable answer, so the limits fall back to 64 x 64 textures with a
  // ratio of 1.
  if (gMaxTextureWidth == 0) {
    gMinTextureWidth = gMinTextureHeight = gMaxTextureWidth = gMaxTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
  }
  gMaxTextureWidth = std::min(gMaxTextureWidth, 2048);
  gMaxTextureHeight = std::min(gMaxTextureHeight, 2048);
  // A ratio of 0 would rule out every shape, so it is read as no limit: with sides from 2 to 2048
  // the ratio cannot pass 1024.
  if (gMaxTextureAspectRatio == 0) gMaxTextureAspectRatio = 65536;
  gTextureFormats = kTexFormatA8R8G8B8 | kTexFormatA4R4G4B4 | kTexFormatR5G6B5;
  // The viewport follows the window's client area; the stored size serves only when there is no
  // window.
  int clientW = width, clientH = height;
  if (window != nullptr) {
    const platform::Size s = window->ClientSize();
    clientW = s.width;
    clientH = s.height;
  }
  viewport = Viewport{0, 0, static_cast<uint32_t>(std::max(clientW, 0)), static_cast<uint32_t>(std::max(clientH, 0)),
                      0.0f, 1.0f};
  device->SetViewport(viewport);
  device->Clear(kClearTarget, 0xFF000000u, 1.0f, 0);
  return true;
}

// False means the caller must not draw: the application is minimized, there is no device, or the
// mask has no texture.
bool D3DInterface::SetupDrawState(Graphics* g) {
  if (App().minimized || !device) return false;
  Device* dev = device.get();
  dev->SetTextureStageState(0, TSS_ColorOp, g ? static_cast<uint32_t>(g->GetColorOp()) : TOP_AddSigned);
  dev->SetRenderState(RS_CullMode, (g == nullptr || g->GetCullNone()) ? CULL_None : CULL_CCW);
  dev->SetRenderState(RS_Clipping, 1);
  Image* maskImage = g ? g->GetMaskImage() : nullptr;
  if (maskImage != nullptr) {
    auto* mask = dynamic_cast<MemoryImage*>(maskImage);
    if (mask == nullptr || !CreateImageTexture(mask) || mask->textureData->pieces.empty()) return false;
    dev->SetTexture(1, mask->textureData->pieces[0].texture);
    dev->SetTextureStageState(1, TSS_TexCoordIndex, 1);
    dev->SetTextureStageState(1, TSS_ColorArg1, TA_Texture);
    dev->SetTextureStageState(1, TSS_ColorArg2, TA_Current);
    // The second stage passes the colour through and multiplies only the alpha by the mask's:
    // alpha 0.5 under a mask of 0.5 gives 0.25. It reads the vertices' second set of texture
    // coordinates.
    dev->SetTextureStageState(1, TSS_ColorOp, TOP_SelectArg2);
    dev->SetTextureStageState(1, TSS_AlphaArg1, TA_Current);
    dev->SetTextureStageState(1, TSS_AlphaArg2, TA_Texture);
    dev->SetTextureStageState(1, TSS_AlphaOp, TOP_Modulate);
  } else {
    dev->SetTextureStageState(1, TSS_AlphaOp, TOP_Disable);
    dev->SetTextureStageState(1, TSS_ColorOp, TOP_Disable);
    dev->SetTexture(0, nullptr);
  }
  dev->SetRenderState(RS_SrcBlend, g ? static_cast<uint32_t>(g->GetSrcBlend()) : BLEND_SrcAlpha);
  dev->SetRenderState(RS_DestBlend, g ? static_cast<uint32_t>(g->GetDestBlend()) : BLEND_InvSrcAlpha);
  // The settings above depend on the context and are made on each call; those below are made once,
  // when a scene begins.
  if (sceneBegun) return true;
  dev->BeginScene();
  dev->SetRenderState(RS_AlphaBlendEnable, 1);
  dev->SetRenderState(RS_Lighting, 0);
  dev->SetTextureStageState(0, TSS_MinFilter, TEXF_Point);
  dev->SetTextureStageState(0, TSS_MagFilter, TEXF_Point);
  dev->SetTextureStageState(0, TSS_MipFilter, TEXF_Point);
  dev->SetTextureStageState(0, TSS_ColorArg2, TA_Diffuse);
  dev->SetTextureStageState(0, TSS_AlphaArg2, TA_Diffuse);
  dev->SetTextureStageState(0, TSS_ColorArg1, TA_Texture);
  dev->SetTextureStageState(0, TSS_AlphaArg1, TA_Texture);
  dev->SetTextureStageState(0, TSS_AlphaOp, TOP_Modulate);
  dev->SetTextureStageState(0, TSS_AddressU, TADDRESS_Wrap);
  dev->SetTextureStageState(0, TSS_AddressV, TADDRESS_Wrap);
  dev->SetTextureStageState(0, TSS_AddressU, TADDRESS_Clamp);
  dev->SetTextureStageState(0, TSS_AddressV, TADDRESS_Clamp);
  dev->SetRenderState(RS_DitherEnable, 1);
  dev->SetRenderState(RS_SpecularEnable, 0);
  // With depth testing and writing off, later draws cover earlier ones.
  dev->SetRenderState(RS_ZWriteEnable, 0);
  dev->SetRenderState(RS_ZEnable, 0);
  dev->SetRenderState(RS_FillMode, FILL_Solid);
  sceneBegun = true;
  // Must agree with the point filters just set, or SetLinearFilter would skip a change that is
  // needed.
  gLinearFilter = false;
  return true;
}

void D3DInterface::SetBlendMode(int drawMode, const Color*, Image*, Graphics* g) {
  if (!device) return;
  uint32_t src, dst;
  // Mode 0 uses the context's factors, or ordinary alpha blending without a context. Mode 1 adds:
  // a source of 200 at half alpha over 100 gives 200. Mode 2 multiplies: 0.5 over 0.8 gives 0.4.
  // Other modes leave the device's factors as they are.
  switch (drawMode) {
    case 0:
      src = g ? static_cast<uint32_t>(g->GetSrcBlend()) : BLEND_SrcAlpha;
      dst = g ? static_cast<uint32_t>(g->GetDestBlend()) : BLEND_InvSrcAlpha;
      break;
    case 1:
      src = BLEND_SrcAlpha;
      dst = BLEND_One;
      break;
    case 2:
      src = BLEND_Zero;
      dst = BLEND_SrcColor;
      break;
    default: return;
  }
  device->SetRenderState(RS_SrcBlend, src);
  device->SetRenderState(RS_DestBlend, dst);
}

void D3DInterface::SetLinearFilter(Device* dev, bool linear) {
  // gLinearFilter mirrors the device's filter, so calls are made only on a change. Code that sets
  // the filters in another way must set the flag as well.
  if (linear == gLinearFilter || dev == nullptr) return;
  const uint32_t value = linear ? TEXF_Linear : TEXF_Point;
  const char* label = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
  CheckD3DError(dev->SetTextureStageState(0, TSS_MinFilter, value), label);
  CheckD3DError(dev->SetTextureStageState(0, TSS_MagFilter, value), label);
  CheckD3DError(dev->SetTextureStageState(0, TSS_MipFilter, value), label);
  gLinearFilter = linear;
}

bool D3DInterface::Flush() {
  vanto::ScopeProfiler scope("D3DInterface::Flush()");
  if (sceneBegun) {
    if (device) device->EndScene();
    sceneBegun = false;
    gD3DErrorText.clear();
  }
  if (!device) return true;
  // A lost device cannot be reset yet, so false is returned and a later Flush asks again.
  // DeviceNotReset means it can now be reset.
  const Result r = device->TestCooperativeLevel();
  if (r == Result::DeviceLost) return false;
  if (r == Result::DeviceNotReset) {
    // A reset needs every object of the default pool given up first; they
    // all come back on demand.
    ReleaseTextures();
    if (platform::Failed(device->Reset(presentParams))) return false;
    // A reset puts device state back to its defaults, so the viewport is set again and the filter
    // flag returns to point. The frame just ended is not presented.
    device->SetViewport(viewport);
    gLinearFilter = false;
    return true;
  }
  device->Present();
  // InitDevice sets the count to 2, so the first present is followed by two clears and later ones
  // by none.
  while (framesToClear > 0) {
    device->Clear(kClearTarget, 0x00000000u, 0.0f, 0);
    --framesToClear;
  }
  return true;
}

void D3DInterface::ReleaseTextures() {
  // The set does not own the images: only their records are deleted, and the null pointer makes
  // CreateImageTexture build new ones.
  for (MemoryImage* image : textureImages) {
    delete image->textureData;
    image->textureData = nullptr;
  }
  textureImages.clear();
  // Walks a copy because cleanup is virtual, and an override could take its image off the set
  // during the loop.
  const std::vector<RTImage*> targets(renderTargetImages.begin(), renderTargetImages.end());
  for (RTImage* image : targets) image->cleanup();
  renderTargetImages.clear();
  // These stay listed, unlike the images above; only their device objects are given up.
  for (Resource* r : resources) r->ReleaseDeviceObjects();
  vertexBufferPool.clear();
}

void D3DInterface::RemoveImage(MemoryImage* image) {
  if (image == nullptr || image->textureData == nullptr) return;
  delete image->textureData;
  image->textureData = nullptr;
  // The display's lock guards textureImages; without a display there is no lock to take. Erasing
  // an image that is not in the set, such as one with a render-target record, does nothing.
  if (display != nullptr) {
    platform::RecursiveLockGuard guard(display->DisplayLock());
    textureImages.erase(image);
  } else {
    textureImages.erase(image);
  }
}

void DropTexturePieces(MemoryImage* image) {
  if (image->textureData == nullptr) return;
  // Going through the owner also takes the image out of its textureImages, where a bare delete
  // would leave it listed with no record.
  if (D3DInterface* owner = image->textureData->owner)
    owner->RemoveImage(image);
  else
    delete image->textureData;
  image->textureData = nullptr;
}

void D3DInterface::Cleanup() {
  // Textures go first, then the device they came from, then the driver that made the device.
  ReleaseTextures();
  device.reset();
  d3d.reset();
  sceneBegun = false;
}

bool D3DInterface::CreateImageTexture(MemoryImage* image) {
  if (image == nullptr || !device) return false;
  auto* rt = dynamic_cast<RTImage*>(image);
  // A render target is used directly only when both sides are powers of two, such as 256 x 128.
  // One of 300 x 200 gets texture pieces like any other image.
  if (rt != nullptr && rt->renderTexture && IsPowerOfTwo(image->width) && IsPowerOfTwo(image->height)) {
    // One record per render-target image, holding its render texture
    // without owning it: the image gives both up in its clean-up.
    TextureData* td = image->textureData;
    // The record is kept only while it still matches the image; a new render texture or a changed
    // size makes a new one.
    if (td == nullptr || !td->renderTarget || td->pieces.size() != 1 ||
        td->pieces[0].texture != rt->renderTexture || td->width != image->width || td->height != image->height) {
      RemoveImage(image);
      td = new TextureData();
      td->renderTarget = true;
      td->width = td->pieceWidth = image->width;
      td->height = td->pieceHeight = image->height;
      td->format = kTexFormatA8R8G8B8;
      td->columns = td->rows = 1;
      td->columnSpan = td->rowSpan = 1.0f;
      td->pieces.push_back(TexturePiece{rt->renderTexture, image->width, image->height});
      image->textureData = td;
    }
    return true;
  }
  // A render-target record that no longer applies must go first, or it would be taken below for a
  // record of ordinary pieces.
  if (image->textureData != nullptr && image->textureData->renderTarget) RemoveImage(image);
  bool made = false;
  bool purge = false;
  if (image->textureData == nullptr) {
    image->textureData = new TextureData();
    image->textureData->owner = this;
    made = true;
    purge = image->purgeBits;
    if (display != nullptr) {
      platform::RecursiveLockGuard guard(display->DisplayLock());
      textureImages.insert(image);
    } else {
      textureImages.insert(image);
    }
  }
  image->textureData->CheckTextures(image, device.get());
  // The bits are what the texture is made from, so they are purged only after CheckTextures has
  // run, and only for a record made in this call.
  if (made && purge) image->PurgeBits();
  // A format of 0 counts as failure, though the record stays attached to the image.
  return image->textureData->format != 0;
}

bool D3DInterface::ReadBackImage(MemoryImage* image, uint32_t* bits) {
  TextureData* td = image ? image->textureData : nullptr;
  if (bits == nullptr && image != nullptr) bits = image->bits;
  // Differing counters mean the bits changed after the textures were made; reading back then would
  // overwrite newer pixels with older ones.
  if (td == nullptr || td->changeCounter != image->bitsChangedCount || bits == nullptr) return false;
  for (int i = 0; i < td->rows; ++i)
    for (int j = 0; j < td->columns; ++j) {
      TexturePiece& piece = td->pieces[static_cast<size_t>(i * td->columns + j)];
      if (!piece.texture) return false;
      LockedRect lr;
      // A failure partway returns false with the earlier pieces already written to bits.
      if (CheckD3DError(piece.texture->LockRect(lr, nullptr, 0), "Lock Texture")) return false;
      const int x = j * td->pieceWidth, y = i * td->pieceHeight;
      // Pieces at the right and bottom edges can reach past the image. With 64-wide pieces and an
      // image 100 wide, the second starts at x = 64 and only 36 columns are copied.
      const int w = std::min(piece.width, image->width - x), h = std::min(piece.height, image->height - y);
      const int bpp = td->format == kTexFormatA8R8G8B8 ? 4 : 2;
      for (int r = 0; r < h; ++r) {
        const uint8_t* src = static_cast<const uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(r) * lr.pitch;
        uint32_t* dst = bits + static_cast<size_t>(y + r) * static_cast<size_t>(image->width) + x;
        for (int c = 0; c < w; ++c) {
          uint32_t t = 0;
          if (bpp == 4) {
            std::memcpy(&t, src + 4 * c, 4);
          } else {
            uint16_t v;
            std::memcpy(&v, src + 2 * c, 2);
            t = v;
          }
          dst[c] = TexelToPixel(t, td->format);
        }
      }
      CheckD3DError(piece.texture->UnlockRect(), "Texture Unlock");
    }
  return true;
}

// The pool keeps ownership of the buffer it returns. An unlocked buffer counts as free, so the
// caller must lock it before asking for another or may get the same one again. ReleaseTextures
// empties the pool, so the pointer must not be kept across a reset.
Kivo::VertexBuffer* D3DInterface::GetVertexBuffer(uint32_t fvf, uint32_t stride, uint32_t count, uint32_t usage) {
  // Room for at least 10000 vertices lets small draws reuse one buffer: 6 vertices of 28 bytes
  // still ask for 280000 bytes.
  const uint32_t n = std::max<uint32_t>(count, 10000);
  const uint32_t flags = usage | kUsageDynamic | kUsageWriteOnly;
  for (auto& entry : vertexBufferPool) {
    if (entry->GetLockCount() != 0 || entry->GetFVF() != fvf) continue;
    // A free buffer that is too small is replaced in its own slot, so the pool does not grow.
    if (entry->GetSize() < n * stride) {
      auto fresh = std::make_shared<Kivo::VertexBuffer>(this);
      fresh->Init(n * stride, stride, flags, fvf, static_cast<uint32_t>(Pool::Default));
      entry = fresh;
    }
    return entry.get();
  }
  auto fresh = std::make_shared<Kivo::VertexBuffer>(this);
  fresh->Init(n * stride + 500, stride, flags, fvf, static_cast<uint32_t>(Pool::Default));
  vertexBufferPool.push_back(fresh);
  return fresh.get();
}

void D3DInterface::SetStreamSource(uint32_t stream, Kivo::VertexBuffer* vb, uint32_t stride) {
  if (!device) return;
  CheckD3DError(device->SetStreamSource(stream, vb ? vb->Shared() : nullptr, stride), "");
}

}  // namespace Kivo
