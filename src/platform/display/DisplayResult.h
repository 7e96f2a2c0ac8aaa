#pragma once

// Results of display-surface operations.

namespace platform {

enum class DisplayResult {
    Ok = 0,
    Generic,                  // an unspecified failure
    InvalidParams,
    InvalidRect,              // a rectangle outside a surface
    InvalidPixelFormat,       // a depth other than 16 or 32 bits
    OutOfMemory,
    OutOfVideoMemory,
    SurfaceBusy,              // the surface is locked
    NotLocked,
    SurfaceLost,
    NoExclusiveMode,
    Unsupported,
    VerticalBlankInProgress,
    NotFound,                 // no such attached surface
    NoDevice,                 // the display device could not be made
    // Results of the software 3D device.
    InvalidCall,              // a call the device's state or arguments do not allow
    DeviceLost,               // the device is lost and cannot be reset yet
    DeviceNotReset,           // the device is lost and may be reset now
    NotAvailable,             // a format or mode the device does not offer
};

inline bool Succeeded(DisplayResult result) { return result == DisplayResult::Ok; }
inline bool Failed(DisplayResult result) { return result != DisplayResult::Ok; }

// The result's name, as error texts show it.
const char* DisplayResultName(DisplayResult result);

} // namespace platform
