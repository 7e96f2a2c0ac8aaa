/*
 * Counts the uses of a shared image record: taking a record adds one, and Release takes it off
 * again. A plain image can be held instead, without a count. The record is not deleted here; the
 * last release only tells the application that a clean-up is due.
 */
#include "framework/display/SharedImageRef.h"

#include "framework/display/AppImageServices.h"
#include "framework/display/DDImage.h"

namespace Kivo {

SharedImageRef::SharedImageRef(SharedImage* shared) : shared_(shared) {
  if (shared_ != nullptr) shared_->useCount.fetch_add(1);
}

SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : shared_(other.shared_), unshared_(other.unshared_) {
  if (shared_ != nullptr) shared_->useCount.fetch_add(1);
}

SharedImageRef::~SharedImageRef() { Release(); }

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other) {
  if (this == &other) return *this;
  // Take the new use before letting go of the old one, so that sharing the
  // same record again never drops it to 0 in between.
  SharedImage* incoming = other.shared_;
  if (incoming != nullptr) incoming->useCount.fetch_add(1);
  Release();
  shared_ = incoming;
  return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* shared) {
  if (shared != nullptr) shared->useCount.fetch_add(1);
  Release();
  shared_ = shared;
  return *this;
}

SharedImageRef& SharedImageRef::operator=(MemoryImage* image) {
  Release();
  unshared_ = image;
  return *this;
}

void SharedImageRef::Release() {
  unshared_ = nullptr;
  if (shared_ != nullptr) {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last use.
    if (shared_->useCount.fetch_sub(1) == 1) GetAppImageServices()->SetSharedImagesNeedCleanup();
  }
  shared_ = nullptr;
}

MemoryImage* SharedImageRef::GetImage() const {
  if (unshared_ != nullptr) return unshared_;
  return shared_ != nullptr ? shared_->image : nullptr;
}

// Passes over the unshared image, which is only known to be a MemoryImage.
DDImage* SharedImageRef::GetDDImage() const { return shared_ != nullptr ? shared_->image : nullptr; }

}  // namespace Kivo
