/*
 * Answers the calls of a Direct3D-style device in software by keeping its state in plain members;
 * the pixels of primitives come from Draw. A Driver checks the back buffer parameters and makes a
 * Device, which copies the configuration but shares its call record and fault table through
 * pointers. Setters store what Draw, Clear and Present read later. A call that is recorded writes
 * its line before a fault or an argument check can end it. Present copies out the current back
 * buffer and turns the ring, and Reset rebuilds ring and states once no default-pool object is
 * alive.
 */
#include "framework/device3d/Device3D.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/display/Surface.h"

namespace Kivo::device3d {

// The match is on text, not on whole words: "SetTexture" also counts lines of
// SetTextureStageState, and "SetRenderState 2" counts "SetRenderState 22 3". An empty prefix
// counts every line.
int CallRecord::Count(const std::string& prefix) const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    // A line shorter than the prefix is compared at its own length, so it differs and is not
    // counted.
    return l.compare(0, prefix.size(), prefix) == 0;
  }));
}

bool CallRecord::Has(const std::string& line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Uses up one failure of the named call. After Inject with a count of 2, two calls get the result
// and the third gets Ok; the spent entry stays in the map with count 0.
Result CallFaults::Take(const char* call) {
  auto it = entries.find(call);
  if (it == entries.end() || it->second.count <= 0) return Result::Ok;
  --it->second.count;
  return it->second.result;
}

Driver::Driver(DriverConfig config) : config_(std::move(config)) {}

Result Driver::GetAdapterDisplayMode(Format& format, int& width, int& height) {
  if (config_.faults) {
    const Result r = config_.faults->Take("GetAdapterDisplayMode");
    if (Failed(r)) return r;
  }
  format = config_.displayFormat;
  width = config_.displayWidth;
  height = config_.displayHeight;
  return Result::Ok;
}

// Empties out first, so a failed call leaves the caller with no device. The new device copies
// config_, so changing plain values through Config() later does not reach it.
Result Driver::CreateDevice(platform::Window*, const PresentParams& params, std::unique_ptr<Device>& out) {
  out.reset();
  if (config_.faults) {
    const Result r = config_.faults->Take("CreateDevice");
    if (Failed(r)) return r;
  }
  // The back buffer becomes the render target, and Draw has no destination for A4R4G4B4, so that
  // format is refused here although it has a pixel size.
  if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0 || BytesPerPixel(params.backBufferFormat) == 0 ||
      params.backBufferFormat == Format::A4R4G4B4)
    return Result::InvalidCall;
  out = std::make_unique<Device>(config_, params);
  return Result::Ok;
}

// The order matters: the count must be at least 1 before MakeBackBuffers takes buffer 0 as render
// target, and ResetStates sizes the viewport from params_.
Device::Device(const DriverConfig& config, const PresentParams& params) : config_(config), params_(params) {
  if (params_.backBufferCount < 1) params_.backBufferCount = 1;
  MakeBackBuffers();
  ResetStates();
}

Device::~Device() = default;

// These buffers are made directly and not through CreateTexture, so they never enter defaultPool_
// and cannot block a Reset. A caller that still holds an old buffer keeps that one alive, apart
// from the new ring.
void Device::MakeBackBuffers() {
  backBuffers_.clear();
  for (int i = 0; i < params_.backBufferCount; ++i)
    backBuffers_.push_back(std::make_shared<Texture>(params_.backBufferWidth, params_.backBufferHeight,
                                                     params_.backBufferFormat, Pool::Default, kUsageRenderTarget));
  currentBack_ = 0;
  renderTarget_ = backBuffers_[0];
}

// Puts back all state a draw depends on. The counters of presents and draws are left alone, so
// they run on across a Reset.
void Device::ResetStates() {
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
  renderStates_[RS_ZEnable] = params_.enableAutoDepthStencil ? 1 : 0;
  renderStates_[RS_FillMode] = FILL_Solid;
  renderStates_[RS_ZWriteEnable] = 1;
  // One and Zero replace the destination, a pair that Draw treats as no blending even when
  // blending is enabled.
  renderStates_[RS_SrcBlend] = BLEND_One;
  renderStates_[RS_DestBlend] = BLEND_Zero;
  renderStates_[RS_CullMode] = CULL_CCW;
  renderStates_[RS_Clipping] = 1;
  renderStates_[RS_Lighting] = 1;
  for (int s = 0; s < kStageCount; ++s) {
    uint32_t* st = stageStates_[s];
    std::fill(st, st + kStageStateCount, 0u);
    // Stage 0 alone is active; the others stay disabled until the caller sets their colour
    // operation.
    st[TSS_ColorOp] = s == 0 ? TOP_Modulate : TOP_Disable;
    st[TSS_ColorArg1] = TA_Texture;
    st[TSS_ColorArg2] = TA_Current;
    st[TSS_AlphaOp] = s == 0 ? TOP_SelectArg1 : TOP_Disable;
    st[TSS_AlphaArg1] = TA_Texture;
    st[TSS_AlphaArg2] = TA_Current;
    // Each stage starts with the coordinate set of its own number.
    st[TSS_TexCoordIndex] = static_cast<uint32_t>(s);
    st[TSS_AddressU] = TADDRESS_Wrap;
    st[TSS_AddressV] = TADDRESS_Wrap;
    st[TSS_MagFilter] = TEXF_Point;
    st[TSS_MinFilter] = TEXF_Point;
    st[TSS_MipFilter] = TEXF_None;
    textures_[s].reset();
    textureMatrix_[s] = IdentityMatrix();
  }
  world_ = view_ = projection_ = IdentityMatrix();
  fvf_ = 0;
  stream_.reset();
  streamStride_ = 0;
  // Covers the whole back buffer with the full depth range, so params_ must already hold the new
  // size.
  viewport_ = Viewport{0, 0, static_cast<uint32_t>(params_.backBufferWidth),
                       static_cast<uint32_t>(params_.backBufferHeight), 0.0f, 1.0f};
  inScene_ = false;
}

// Asks the fault table whether this call is to fail. A caller that asks before changing anything
// leaves the state as it was; one that asks last has already stored its values.
Result Device::Enter(const char* call) {
  if (config_.faults) return config_.faults->Take(call);
  return Result::Ok;
}

// Needs a record, so callers test Recording() first. A line longer than 255 characters is cut,
// since vsnprintf keeps within the buffer and ends the text.
void Device::NoteLine(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  config_.record->lines.emplace_back(line);
}

Result Device::GetDeviceCaps(Caps& out) {
  if (Recording()) NoteLine("GetDeviceCaps");
  out = config_.caps;
  return Enter("GetDeviceCaps");
}

// Reports the state set by SetDeviceState: while Lost, Reset is refused as well, and from NotReset
// a successful Reset leads back to Ok.
Result Device::TestCooperativeLevel() {
  if (Recording()) NoteLine("TestCooperativeLevel");
  switch (deviceState_) {
    case DeviceState::Lost: return Result::DeviceLost;
    case DeviceState::NotReset: return Result::DeviceNotReset;
    case DeviceState::Ok: break;
  }
  return Result::Ok;
}

// Drops the entries whose objects are gone, then tells whether some remain. The list holds weak
// pointers to void, so textures and vertex buffers share it and it keeps none of them alive.
bool Device::DefaultPoolObjectsAlive() {
  defaultPool_.erase(std::remove_if(defaultPool_.begin(), defaultPool_.end(),
                                    [](const std::weak_ptr<void>& w) { return w.expired(); }),
                     defaultPool_.end());
  return !defaultPool_.empty();
}

// A refused Reset is not without effect once past the first two checks: textures and stream are
// unbound and the render target is the current back buffer again, while the other states stay.
Result Device::Reset(const PresentParams& params) {
  if (Recording()) NoteLine("Reset");
  if (deviceState_ == DeviceState::Lost) return Result::DeviceLost;
  // The caller gets InvalidCall whichever result was injected.
  if (Failed(Enter("Reset"))) return Result::InvalidCall;
  // What the device holds itself does not count against the reset.
  for (auto& t : textures_) t.reset();
  stream_.reset();
  // The target may be a default-pool texture that only the device still holds; keeping it would
  // make the check below refuse the reset.
  renderTarget_.reset();
  if (DefaultPoolObjectsAlive()) {
    renderTarget_ = backBuffers_[static_cast<size_t>(currentBack_)];
    return Result::InvalidCall;
  }
  params_ = params;
  if (params_.backBufferCount < 1) params_.backBufferCount = 1;
  // Otherwise the device would hold on to a buffer of the old ring.
  lastPresented_.reset();
  MakeBackBuffers();
  ResetStates();
  deviceState_ = DeviceState::Ok;
  return Result::Ok;
}

Result Device::BeginScene() {
  if (Recording()) NoteLine("BeginScene");
  if (inScene_) return Result::InvalidCall;
  inScene_ = true;
  return Result::Ok;
}

Result Device::EndScene() {
  if (Recording()) NoteLine("EndScene");
  if (!inScene_) return Result::InvalidCall;
  inScene_ = false;
  return Result::Ok;
}

// Fills the part of the viewport that lies inside the target. Without the target flag there is
// nothing to do and the answer is Ok.
Result Device::Clear(uint32_t flags, uint32_t color, float, uint32_t) {
  if (Recording()) NoteLine("Clear %u %08X", flags, color);
  if (deviceState_ != DeviceState::Ok) return Result::DeviceLost;
  if (!(flags & kClearTarget) || !renderTarget_) return Result::Ok;
  Texture& t = *renderTarget_;
  const int x0 = std::min<int>(static_cast<int>(viewport_.x), t.Width());
  const int y0 = std::min<int>(static_cast<int>(viewport_.y), t.Height());
  // The width is capped at 2^20 before the cast, as a value like 0xFFFFFFFF would turn negative as
  // an int. With a 640 wide target, x 600 and width 100 give x0 = 600 and x1 = 640.
  const int x1 = std::min<int>(t.Width(), x0 + static_cast<int>(std::min<uint32_t>(viewport_.width, 1u << 20)));
  const int y1 = std::min<int>(t.Height(), y0 + static_cast<int>(std::min<uint32_t>(viewport_.height, 1u << 20)));
  // A viewport over the whole target takes the quick way, with no work per pixel.
  if (x0 == 0 && y0 == 0 && x1 == t.Width() && y1 == t.Height()) {
    t.Fill(color);
    return Result::Ok;
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) t.SetPixelAt(x, y, color);
  return Result::Ok;
}

// An injected failure returns before the wait, the copy and the swap, so the same back buffer
// stays current. If the target cannot be locked, only the copy is left out: the present still
// counts and the ring still turns.
Result Device::Present() {
  if (Recording()) NoteLine("Present");
  if (deviceState_ != DeviceState::Ok) return Result::DeviceLost;
  const Result injected = Enter("Present");
  if (Failed(injected)) return injected;
  if (params_.swapEffect == SwapEffect::CopyVSync && config_.waitVerticalBlank) config_.waitVerticalBlank();
  const Texture& back = *backBuffers_[static_cast<size_t>(currentBack_)];
  if (config_.presentTarget) {
    platform::Surface& target = *config_.presentTarget;
    platform::SurfaceLock lock;
    if (platform::Succeeded(target.Lock(lock, platform::LockWait | platform::LockWriteOnly))) {
      int ox = 0, oy = 0;
      if (config_.presentOrigin) config_.presentOrigin(ox, oy);
      // The part of the back buffer that falls inside the target.
      const int x0 = std::max(0, -ox), y0 = std::max(0, -oy);
      // Both ends are back buffer coordinates. With ox = 300, a back buffer 640 wide and a target
      // 800 wide, columns 0 to 499 are copied; with ox = -10, copying starts at column 10.
      const int x1 = std::min(back.Width(), lock.width - ox), y1 = std::min(back.Height(), lock.height - oy);
      const platform::PixelFormat& f = lock.format;
      // With 32 bits on both sides and red and blue in the same places, rows can be copied as
      // bytes without converting pixels.
      const bool same32 = f.bitCount == 32 && back.GetFormat() != Format::R5G6B5 &&
                          back.GetFormat() != Format::X1R5G5B5 && f.redMask == 0xFF0000u && f.blueMask == 0xFFu;
      Format tf = Format::X8R8G8B8;
      // For 16 bits the green mask tells the layouts apart: 0x07E0 is six bits of green, hence
      // R5G6B5.
      if (f.bitCount == 16) tf = f.greenMask == 0x07E0u ? Format::R5G6B5 : Format::X1R5G5B5;
      const int bpp = f.bitCount / 8;
      for (int y = y0; y < y1; ++y) {
        // This is where column 0 of the back buffer falls in the target row, so the loops below
        // add x times the pixel size to it.
        uint8_t* out = static_cast<uint8_t*>(lock.pixels) + static_cast<intptr_t>(y + oy) * lock.pitch +
                       static_cast<intptr_t>(ox) * bpp;
        if (same32) {
          if (x1 > x0) std::memcpy(out + 4 * x0, back.Row(y) + 4 * x0, static_cast<size_t>(x1 - x0) * 4);
          continue;
        }
        for (int x = x0; x < x1; ++x) {
          // Goes by way of ARGB, so that each back buffer format needs no converter of its own for
          // each target format.
          const uint32_t raw = Texture::FromArgb(tf, back.PixelAt(x, y));
          if (bpp == 2) {
            const uint16_t v = static_cast<uint16_t>(raw);
            std::memcpy(out + 2 * x, &v, 2);
          } else {
            std::memcpy(out + 4 * x, &raw, 4);
          }
        }
      }
      target.Unlock();
      target.MarkDirty();
    }
  }
  ++presents_;
  lastPresented_ = backBuffers_[static_cast<size_t>(currentBack_)];
  // Must be asked before currentBack_ moves. A target that was the back buffer follows the ring to
  // the next one, while a texture set by SetRenderTarget stays.
  const bool onBack = renderTarget_ == backBuffers_[static_cast<size_t>(currentBack_)];
  // With two buffers the index goes 0, 1, 0; with one it stays 0, and drawing goes on in the
  // buffer just shown.
  currentBack_ = (currentBack_ + 1) % static_cast<int>(backBuffers_.size());
  if (onBack) renderTarget_ = backBuffers_[static_cast<size_t>(currentBack_)];
  return Result::Ok;
}

// Takes the values unchecked; Clear and Draw cut them to the target when they use them.
Result Device::SetViewport(const Viewport& vp) {
  if (Recording()) NoteLine("SetViewport %u %u %u %u", vp.x, vp.y, vp.width, vp.height);
  viewport_ = vp;
  return Result::Ok;
}

Result Device::GetViewport(Viewport& out) {
  out = viewport_;
  return Result::Ok;
}

Result Device::SetRenderState(uint32_t state, uint32_t value) {
  if (Recording()) NoteLine("SetRenderState %u %u", state, value);
  if (state >= kRenderStateCount) return Result::InvalidCall;
  renderStates_[state] = value;
  return Result::Ok;
}

uint32_t Device::GetRenderState(uint32_t state) const {
  return state < kRenderStateCount ? renderStates_[state] : 0u;
}

// The value is stored before the fault table is asked, so it holds even when a failure is
// injected. SetTexture asks first and keeps the old texture.
Result Device::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
  if (Recording()) NoteLine("SetTextureStageState %u %u %u", stage, state, value);
  if (stage >= kStageCount || state >= kStageStateCount) return Result::InvalidCall;
  stageStates_[stage][state] = value;
  return Enter("SetTextureStageState");
}

uint32_t Device::GetTextureStageState(uint32_t stage, uint32_t state) const {
  return stage < kStageCount && state < kStageStateCount ? stageStates_[stage][state] : 0u;
}

Result Device::SetTexture(uint32_t stage, const TexturePtr& texture) {
  if (Recording()) NoteLine("SetTexture %u %s", stage, texture ? "texture" : "none");
  if (stage >= kStageCount) return Result::InvalidCall;
  const Result injected = Enter("SetTexture");
  if (Failed(injected)) return injected;
  textures_[stage] = texture;
  return Result::Ok;
}

TexturePtr Device::GetTexture(uint32_t stage) const { return stage < kStageCount ? textures_[stage] : nullptr; }

// World, view and projection are kept apart and multiplied in Draw, so they may be set in any
// order between draws.
Result Device::SetTransform(uint32_t which, const Matrix4& m) {
  if (Recording()) NoteLine("SetTransform %u", which);
  switch (which) {
    case TS_World: world_ = m; break;
    case TS_View: view_ = m; break;
    case TS_Projection: projection_ = m; break;
    case TS_Texture0: textureMatrix_[0] = m; break;
    case TS_Texture1: textureMatrix_[1] = m; break;
    default: return Result::InvalidCall;
  }
  return Result::Ok;
}

Result Device::GetTransform(uint32_t which, Matrix4& out) {
  switch (which) {
    case TS_World: out = world_; break;
    case TS_View: out = view_; break;
    case TS_Projection: out = projection_; break;
    case TS_Texture0: out = textureMatrix_[0]; break;
    case TS_Texture1: out = textureMatrix_[1]; break;
    default: return Result::InvalidCall;
  }
  return Result::Ok;
}

// The format is stored even when it is refused; draws then fail too, because Draw finds the same
// vertex size of 0.
Result Device::SetVertexShader(uint32_t fvf) {
  if (Recording()) NoteLine("SetVertexShader %X", fvf);
  fvf_ = fvf;
  return VertexSize(fvf) == 0 ? Result::InvalidCall : Result::Ok;
}

// A stride of 0 is accepted here and refused by DrawPrimitive, which divides by it.
Result Device::SetStreamSource(uint32_t stream, const VertexBufferPtr& vb, uint32_t stride) {
  if (Recording()) NoteLine("SetStreamSource %u %s %u", stream, vb ? "buffer" : "none", stride);
  if (stream != 0) return Result::InvalidCall;
  stream_ = vb;
  streamStride_ = stride;
  return Enter("SetStreamSource");
}

Result Device::GetStreamSource(uint32_t stream, VertexBufferPtr& vb, uint32_t& stride) {
  if (stream != 0) return Result::InvalidCall;
  vb = stream_;
  stride = streamStride_;
  return Result::Ok;
}

Result Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  if (Recording()) NoteLine("DrawPrimitiveUP %u %u %u", type, primitiveCount, stride);
  const Result injected = Enter("DrawPrimitiveUP");
  if (Failed(injected)) return injected;
  if (vertices == nullptr) return Result::InvalidCall;
  // The caller vouches for the vertex count of the primitives.
  return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, UINT32_MAX);
}

// Turns the start vertex into a byte offset and counts the whole vertices behind it, so that Draw
// can refuse a primitive count that would read past the buffer.
Result Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
  if (Recording()) NoteLine("DrawPrimitive %u %u %u", type, startVertex, primitiveCount);
  const Result injected = Enter("DrawPrimitive");
  if (Failed(injected)) return injected;
  if (!stream_ || streamStride_ == 0 || stream_->IsLocked()) return Result::InvalidCall;
  // In 64 bits, since start vertex 0x10000000 with stride 32 is 2^33, which would wrap to 0 in 32
  // bits.
  const uint64_t offset = static_cast<uint64_t>(startVertex) * streamStride_;
  if (offset > stream_->Size()) return Result::InvalidCall;
  // A partial vertex at the end does not count: 100 bytes, stride 32 and start 1 leave 68 bytes,
  // hence 2 vertices.
  const uint32_t available = static_cast<uint32_t>((stream_->Size() - offset) / streamStride_);
  return Draw(type, primitiveCount, stream_->Data() + offset, streamStride_, available);
}

// Empties out before any check, so a failure never leaves an older texture in it. A level count of
// 0 or 1 gives one level; more are refused.
Result Device::CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                             TexturePtr& out) {
  if (Recording()) NoteLine("CreateTexture %d %d %d %u %u %u", width, height, levels, usage, static_cast<unsigned>(format),
       static_cast<unsigned>(pool));
  out.reset();
  const Result injected = Enter("CreateTexture");
  if (Failed(injected)) return injected;
  if (width <= 0 || height <= 0 || levels > 1 || BytesPerPixel(format) == 0 ||
      static_cast<uint32_t>(width) > config_.caps.maxTextureWidth ||
      static_cast<uint32_t>(height) > config_.caps.maxTextureHeight)
    return Result::InvalidCall;
  if ((usage & kUsageRenderTarget) && pool != Pool::Default) return Result::InvalidCall;
  out = std::make_shared<Texture>(width, height, format, pool, usage);
  // Noted as a weak pointer: the caller owns the texture, and Reset only learns whether it still
  // lives.
  if (pool == Pool::Default) defaultPool_.push_back(out);
  return Result::Ok;
}

Result Device::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool, VertexBufferPtr& out) {
  if (Recording()) NoteLine("CreateVertexBuffer %u %u %X %u", size, usage, fvf, static_cast<unsigned>(pool));
  out.reset();
  const Result injected = Enter("CreateVertexBuffer");
  if (Failed(injected)) return injected;
  if (size == 0) return Result::InvalidCall;
  out = std::make_shared<VertexBuffer>(size, usage, fvf, pool);
  if (pool == Pool::Default) defaultPool_.push_back(out);
  return Result::Ok;
}

// Counts from the current buffer, not from the start of the ring: with three buffers and
// currentBack_ 2, index 1 gives buffer 0. A bad index leaves out untouched.
Result Device::GetBackBuffer(int index, SurfacePtr& out) {
  if (index < 0 || index >= static_cast<int>(backBuffers_.size())) return Result::InvalidCall;
  out = backBuffers_[static_cast<size_t>((currentBack_ + index) % static_cast<int>(backBuffers_.size()))];
  return Result::Ok;
}

Result Device::GetRenderTarget(SurfacePtr& out) {
  out = renderTarget_;
  return out ? Result::Ok : Result::NotFound;
}

Result Device::GetDepthStencilSurface(SurfacePtr& out) {
  out.reset();
  return Result::NotFound;
}

// The viewport is not changed with the target. The depth surface is ignored.
Result Device::SetRenderTarget(const SurfacePtr& target, const SurfacePtr&) {
  if (Recording()) NoteLine("SetRenderTarget %dx%d", target ? target->Width() : 0, target ? target->Height() : 0);
  if (!target) return Result::Ok;  // keeps the current target
  if (!target->IsRenderTarget()) return Result::InvalidCall;
  renderTarget_ = target;
  return Result::Ok;
}

Result Device::CopyRects(const SurfacePtr& src, const RectI* rect, const SurfacePtr& dst, int dstX, int dstY) {
  if (Recording()) NoteLine("CopyRects");
  const Result injected = Enter("CopyRects");
  if (Failed(injected)) return injected;
  if (!src || !dst || src->GetFormat() != dst->GetFormat() || src->IsLocked() || dst->IsLocked())
    return Result::InvalidCall;
  RectI r = rect ? *rect : RectI{0, 0, src->Width(), src->Height()};
  // Right and bottom are exclusive, and an empty or reversed rectangle is refused rather than
  // copied as nothing.
  if (r.left < 0 || r.top < 0 || r.right > src->Width() || r.bottom > src->Height() || r.left >= r.right ||
      r.top >= r.bottom)
    return Result::InvalidCall;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (dstX < 0 || dstY < 0 || dstX + w > dst->Width() || dstY + h > dst->Height()) return Result::InvalidCall;
  const int bpp = BytesPerPixel(src->GetFormat());
  for (int y = 0; y < h; ++y)
    std::memcpy(dst->Row(dstY + y) + dstX * bpp, src->Row(r.top + y) + r.left * bpp, static_cast<size_t>(w * bpp));
  // The rows were written directly, so the texture has to be told, as Draw does after drawing.
  dst->Touched();
  return Result::Ok;
}

}  // namespace Kivo::device3d
