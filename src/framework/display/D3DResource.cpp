/*
 * Ties device objects to the D3DInterface that owns them and batches vertices into shared buffers.
 * A resource joins its owner's list when the owner is set and leaves it on a change of owner or on
 * destruction. A vertex buffer needs Init first, then makes its device buffer at the first Select
 * or Lock. The batch renderer locks a range in Begin, fills it through AddVertex, and draws it in
 * Flush, which opens the next range, or in End. The buffer's write position lets successive
 * batches follow one another.
 */
#include "framework/display/D3DResource.h"

#include "framework/display/D3DInterface.h"
#include "vanto/Exception.h"

namespace Kivo {

using namespace device3d;

// OwnerChanged runs here as the base version, since a derived class is not yet constructed; its
// override is called only for later owner changes.
Resource::Resource(D3DInterface* device) {
  if (device != nullptr) SetOwner(device);
}

Resource::~Resource() {
  if (owner != nullptr) owner->RemoveResource(this);
}

void Resource::SetOwner(D3DInterface* device) {
  if (device == owner) return;
  if (owner != nullptr) {
    // Must come before the owner is replaced, so that default-pool objects of the old device do
    // not move to the new one.
    ReleaseDeviceObjects();
    owner->RemoveResource(this);
  }
  owner = device;
  if (owner == nullptr) return;  // a resource without a device stays unregistered
  owner->AddResource(this);
  OwnerChanged();
}

Kivo::VertexBuffer::VertexBuffer(D3DInterface* device) : ResourceD3D(device) {}

Kivo::VertexBuffer::~VertexBuffer() { ReleaseDeviceObjects(); }

void Kivo::VertexBuffer::Init(uint32_t sizeBytes, uint32_t vertexStride, uint32_t usageFlags, uint32_t vertexFvf,
                        uint32_t creationPool) {
  size = sizeBytes;
  stride = vertexStride;
  usage = usageFlags;
  fvf = vertexFvf;
  pool = creationPool;
  writePosition = 0;
}

void Kivo::VertexBuffer::CreateDeviceObjects() {
  if (object || owner == nullptr || owner->GetDevice() == nullptr) return;
  VertexBufferPtr vb;
  CheckD3DError(owner->GetDevice()->CreateVertexBuffer(size, usage, fvf, static_cast<Pool>(pool), vb), "");
  object = vb;
}

void Kivo::VertexBuffer::ReleaseDeviceObjects() {
  // Direct3D requires default-pool objects to be released before a device reset, while those of
  // other pools may stay.
  if (object && pool == static_cast<uint32_t>(Pool::Default)) object.reset();
}

void Kivo::VertexBuffer::Select(int) {
  CreateDeviceObjects();
  if (owner != nullptr) owner->SetStreamSource(0, this, stride);
}

uint8_t* Kivo::VertexBuffer::Lock(int first, int count, uint32_t flags) {
  CreateDeviceObjects();
  uint8_t* out = nullptr;
  // Starting from a failure lets a missing buffer or a negative range be reported like a failed
  // lock.
  Result r = Result::InvalidCall;
  if (Buffer() != nullptr && first >= 0 && count >= 0)
    r = Buffer()->Lock(static_cast<uint32_t>(first) * stride, static_cast<uint32_t>(count) * stride, out, flags);
  if (CheckD3DError(r, "")) return nullptr;
  ++lockCount;  // only a lock that holds counts, so a failed one never pins the buffer
  if (flags & (kLockNoOverwrite | kLockDiscard)) writePosition = first + count;
  return out;
}

// Call only after a Lock that returned a pointer, because the count drops whatever the result.
void Kivo::VertexBuffer::Unlock() {
  CheckD3DError(Buffer() != nullptr ? Buffer()->Unlock() : Result::InvalidCall, "");
  --lockCount;
}

BatchRenderer<_D3DTLVERTEX>::~BatchRenderer() {
  if (begun_) End();
}

void BatchRenderer<_D3DTLVERTEX>::Begin(D3DInterface* device, int triangles) {
  if (begun_) return;
  device_ = device;
  const long long wanted = 3LL * triangles;
  // Three vertices per triangle, kept within 16 bits: 100 triangles give 300, while 30000 would
  // need 90000 and get 60000, drawn in several batches.
  capacity_ = static_cast<uint16_t>(wanted > 65534 || wanted < 0 ? 60000 : wanted);
  buffer_ = device_->GetVertexBuffer(kFvfTLVertex, 40, capacity_, 0);
  if (device_->GetDevice() != nullptr) device_->GetDevice()->SetVertexShader(kFvfTLVertex);
  buffer_->Select(0);
  start_ = 0;
  OpenRange();
  begun_ = true;
}

void BatchRenderer<_D3DTLVERTEX>::OpenRange() {
  const uint32_t b = static_cast<uint32_t>(buffer_->GetWritePosition()) + 1;
  uint8_t* p;
  // Appends if the whole capacity fits behind the write position, and otherwise restarts at 0 with
  // a discard, so vertices still being drawn are not overwritten. At write position 300 with
  // capacity 300, b is 301 and the buffer must hold 601 * 40 = 24040 bytes.
  if (b * 40 + uint32_t{capacity_} * 40 <= buffer_->GetSize() && capacity_ + b < 65535) {
    start_ = static_cast<uint16_t>(b);
    p = buffer_->Lock(static_cast<int>(b), capacity_, kLockNoOverwrite);
  } else {
    start_ = 0;
    p = buffer_->Lock(0, capacity_, kLockDiscard);
  }
  vertices_ = reinterpret_cast<_D3DTLVERTEX*>(p);
  count_ = 0;
}

bool BatchRenderer<_D3DTLVERTEX>::Reserve(uint16_t n) {
  // Reserving a whole primitive keeps it from being split between two draws. n must not exceed the
  // capacity, as one flush cannot make more room than that.
  if (uint32_t{count_} + n > capacity_) {
    Flush();
    return true;
  }
  return false;
}

_D3DTLVERTEX* BatchRenderer<_D3DTLVERTEX>::AddVertex() {
  // Without a locked range (its lock failed) the vertex goes nowhere.
  if (vertices_ == nullptr || count_ >= capacity_) return &scratch_;
  return &vertices_[count_++];
}

void BatchRenderer<_D3DTLVERTEX>::DrawBatch() {
  uint32_t primitives = 0;
  switch (primitiveType_) {
    case PT_LineList: primitives = count_ / 2u; break;
    case PT_TriangleList: primitives = count_ / 3u; break;
    case PT_TriangleStrip:
    case PT_TriangleFan: primitives = count_ >= 2 ? count_ - 2u : 0u; break;
    default:
      // The batch is given up with the throw, so that the renderer's
      // destructor, run while the exception leaves the caller, does not
      // draw it again and throw a second time.
      count_ = 0;
      vanto::throw_exception("UNREACHABLE POINT REACHED");
  }
  Device* dev = device_ != nullptr ? device_->GetDevice() : nullptr;
  CheckD3DError(dev != nullptr ? dev->DrawPrimitive(static_cast<uint32_t>(primitiveType_), start_, primitives)
                               : Result::InvalidCall,
                "");
}

void BatchRenderer<_D3DTLVERTEX>::Flush() {
  if (count_ == 0) return;
  if (vertices_ != nullptr) buffer_->Unlock();
  vertices_ = nullptr;
  DrawBatch();
  OpenRange();
}

void BatchRenderer<_D3DTLVERTEX>::End() {
  if (vertices_ != nullptr) buffer_->Unlock();
  vertices_ = nullptr;
  // Cleared before drawing, so that the destructor does not call End again if DrawBatch throws.
  begun_ = false;
  if (count_ != 0) DrawBatch();
  count_ = 0;
}

}  // namespace Kivo
