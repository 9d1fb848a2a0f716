/*
 * CFRef.h - an owning reference to a Core Foundation object, for C++ code.
 *
 * adopt() takes over a reference the caller owns (from a Create or Copy
 * call); retain() adds one to an object got without ownership (a Get call);
 * leak() hands the reference on to a caller, visibly. The destructor
 * releases what is still owned.
 */
#ifndef OXA_COREFOUNDATION_CFREF_H
#define OXA_COREFOUNDATION_CFREF_H

#include <CoreFoundation/CFBase.h>

#include <utility>

template <typename Ref>
class CFRef {
 public:
  CFRef() noexcept = default;
  CFRef(std::nullptr_t) noexcept {}
  ~CFRef() { reset(); }

  CFRef(const CFRef &other) noexcept : ref_(other.ref_) {
    if (ref_) CFRetain(ref_);
  }
  CFRef(CFRef &&other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CFRef &operator=(CFRef other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }

  static CFRef adopt(Ref ref) noexcept {
    CFRef owner;
    owner.ref_ = ref;
    return owner;
  }
  static CFRef retain(Ref ref) noexcept {
    CFRef owner;
    owner.ref_ = ref;
    if (ref) CFRetain(ref);
    return owner;
  }
  [[nodiscard]] Ref leak() noexcept { return std::exchange(ref_, nullptr); }

  // Releases what is owned and takes over ref (already owned by the caller).
  void reset(Ref ref = nullptr) noexcept {
    Ref old = std::exchange(ref_, ref);
    if (old) CFRelease(old);
  }

  Ref get() const noexcept { return ref_; }
  explicit operator bool() const noexcept { return ref_ != nullptr; }

  // For out-parameters of Create/Copy calls: releases what is owned first.
  Ref *out() noexcept {
    reset();
    return &ref_;
  }

 private:
  Ref ref_ = nullptr;
};

#endif
