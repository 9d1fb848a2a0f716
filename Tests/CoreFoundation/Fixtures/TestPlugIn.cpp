// TestPlugIn.cpp - the executable of the test plug-in bundle: one factory
// that makes a COM-style IUnknown object and counts it with its factory.

#include <CoreFoundation/CoreFoundation.h>

#include <cstdlib>

namespace {

// vtable comes first so that a pointer to the instance can serve as an IUnknown interface pointer.
// factoryID is owned by the instance and released with the last reference.
struct TestInstance {
  IUnknownVTbl *vtable;
  ULONG refCount;
  CFUUIDRef factoryID;
};

ULONG TestAddRef(void *thisPointer) { return ++static_cast<TestInstance *>(thisPointer)->refCount; }

// At zero, the instance is removed from its factory's count before the UUID it uses is released.
// The memory is returned with free, matching the factory's malloc.
ULONG TestRelease(void *thisPointer) {
  auto *instance = static_cast<TestInstance *>(thisPointer);
  ULONG count = --instance->refCount;
  if (count == 0) {
    CFPlugInRemoveInstanceForFactory(instance->factoryID);
    CFRelease(instance->factoryID);
    std::free(instance);
  }
  return count;
}

// Only IUnknown is answered. A match adds a reference, *ppv stays NULL on a miss, and the UUID
// made from iid is released on both paths.
HRESULT TestQueryInterface(void *thisPointer, REFIID iid, LPVOID *ppv) {
  CFUUIDRef requested = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iid);
  HRESULT status = E_NOINTERFACE;
  *ppv = nullptr;
  if (CFEqual(requested, IUnknownUUID)) {
    TestAddRef(thisPointer);
    *ppv = thisPointer;
    status = S_OK;
  }
  CFRelease(requested);
  return status;
}

IUnknownVTbl sTestVTable = {
    ._reserved = nullptr, .QueryInterface = TestQueryInterface, .AddRef = TestAddRef, .Release = TestRelease};

}  // namespace

// Makes an instance for the test type only.
extern "C" __attribute__((visibility("default"))) void *TestPlugInFactory(CFAllocatorRef, CFUUIDRef typeUUID) {
  // This constant UUID is not released, and any other requested type gets NULL.
  CFUUIDRef testType = CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0xE1, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0x47,
                                                      0xF8, 0x9A, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x6B);
  if (!CFEqual(typeUUID, testType)) return nullptr;
  auto *instance = static_cast<TestInstance *>(std::malloc(sizeof(TestInstance)));
  if (instance == nullptr) return nullptr;
  instance->vtable = &sTestVTable;
  // The caller owns the first reference. The factory UUID created below is the one that
  // TestRelease releases.
  instance->refCount = 1;
  instance->factoryID = CFUUIDCreateWithBytes(kCFAllocatorDefault, 0x5B, 0x3D, 0x2B, 0x40, 0x1C, 0x0E, 0x4F, 0x5A, 0x9E,
                                              0x61, 0x0C, 0x2F, 0x6D, 0x8A, 0x7B, 0x11);
  CFPlugInAddInstanceForFactory(instance->factoryID);
  return instance;
}
