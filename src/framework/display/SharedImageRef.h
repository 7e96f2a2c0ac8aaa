#pragma once

#include <atomic>

namespace Kivo {

class DDImage;
class MemoryImage;

// One shared image, kept by the application per path and variant. The image
// is owned by the application, which frees it at the first clean-up after the
// use count fell to 0.
struct SharedImage {
  DDImage* image = nullptr;
  std::atomic<int> useCount{0};
};

// A counted reference to a shared image record, or a plain image held without
// sharing (not owned).
class SharedImageRef {
 public:
  SharedImageRef() = default;
  explicit SharedImageRef(SharedImage* shared);
  SharedImageRef(const SharedImageRef& other);
  ~SharedImageRef();

  // Shares the other's record; the other's unshared image is not taken over.
  // Assigning a reference to itself keeps it unchanged.
  SharedImageRef& operator=(const SharedImageRef& other);
  SharedImageRef& operator=(SharedImage* shared);
  SharedImageRef& operator=(MemoryImage* image);

  // Lets go of the record (telling the application that shared images may be
  // cleaned up when this was the last use) and of the unshared image.
  void Release();

  // The unshared image when set, else the record's image, else null.
  MemoryImage* GetImage() const;
  // The record's image, or null without a record.
  DDImage* GetDDImage() const;

  SharedImage* GetShared() const { return shared_; }

 private:
  SharedImage* shared_ = nullptr;
  MemoryImage* unshared_ = nullptr;
};

}  // namespace Kivo
