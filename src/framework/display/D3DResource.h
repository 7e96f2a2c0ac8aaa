// Device-dependent objects of the Direct3D road: a resource registers with
// one D3DInterface, which can tell every resource to give up its objects of
// the default pool; each makes them again the next time it is used. The
// vertex buffer is the one concrete resource; the batch renderer borrows
// pooled ones to collect transformed vertices in.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/device3d/Resources3D.h"
#include "framework/display/D3DVertex.h"

namespace Kivo {

class D3DInterface;

class Resource {
 public:
  explicit Resource(D3DInterface* device);
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  virtual void CreateDeviceObjects() {}
  virtual void ReleaseDeviceObjects() {}
  virtual void OwnerChanged() {}

  // Moves the resource to another device (never null).
  void SetOwner(D3DInterface* device);
  D3DInterface* GetOwner() const { return owner; }

 protected:
  D3DInterface* owner = nullptr;
};

class ResourceD3D : public Resource {
 public:
  explicit ResourceD3D(D3DInterface* device) : Resource(device) {}
  ~ResourceD3D() override { object.reset(); }

 protected:
  std::shared_ptr<void> object;
};

class VertexBuffer : public ResourceD3D {
 public:
  explicit VertexBuffer(D3DInterface* device);
  ~VertexBuffer() override;

  void Init(uint32_t sizeBytes, uint32_t vertexStride, uint32_t usageFlags, uint32_t vertexFvf,
            uint32_t creationPool);
  void CreateDeviceObjects() override;
  void ReleaseDeviceObjects() override;
  void Select(int unused);
  // Locks count vertices from first; null when the buffer cannot be locked.
  uint8_t* Lock(int first, int count, uint32_t flags);
  void Unlock();

  int GetLockCount() const { return lockCount; }
  uint32_t GetFVF() const { return fvf; }
  uint32_t GetSize() const { return size; }
  uint32_t GetStride() const { return stride; }
  int GetWritePosition() const { return writePosition; }
  bool HasDeviceBuffer() const { return Buffer() != nullptr; }
  device3d::VertexBufferPtr Shared() const { return std::static_pointer_cast<device3d::VertexBuffer>(object); }

 private:
  device3d::VertexBuffer* Buffer() const { return static_cast<device3d::VertexBuffer*>(object.get()); }

  int writePosition = 0;
  uint32_t usage = 0;
  uint32_t pool = 0;
  uint32_t size = 0;
  uint32_t stride = 0;
  uint32_t fvf = 0;
  int lockCount = 0;
};

// Collects transformed vertices into a locked range of a pooled dynamic
// vertex buffer and draws them with as few draws as the range allows.
template <class V> class BatchRenderer;

template <> class BatchRenderer<_D3DTLVERTEX> {
 public:
  explicit BatchRenderer(int primitiveType) : primitiveType_(primitiveType) {}
  virtual ~BatchRenderer();
  BatchRenderer(const BatchRenderer&) = delete;
  BatchRenderer& operator=(const BatchRenderer&) = delete;

  void Begin(D3DInterface* device, int triangles);
  // True when the current batch was drawn to make room for n vertices.
  bool Reserve(uint16_t n);
  // The next slot of the locked range; a scratch slot, not drawn, while
  // no range is locked.
  _D3DTLVERTEX* AddVertex();
  void Flush();
  void End();

  uint16_t Capacity() const { return capacity_; }
  uint16_t Count() const { return count_; }
  uint16_t StartVertex() const { return start_; }
  bool IsBegun() const { return begun_; }
  bool IsLocked() const { return vertices_ != nullptr; }

 private:
  void OpenRange();
  void DrawBatch();

  D3DInterface* device_ = nullptr;
  uint16_t capacity_ = 0;
  uint16_t start_ = 0;
  uint16_t count_ = 0;
  int primitiveType_;
  bool begun_ = false;
  VertexBuffer* buffer_ = nullptr;
  _D3DTLVERTEX* vertices_ = nullptr;
  _D3DTLVERTEX scratch_;
};

}  // namespace Kivo
