// The values of the software 3D device: results, formats, pools, render and
// texture-stage states, blend factors, primitives and vertex layouts. The
// numbers are those the framework's Direct3D code passes and stores.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display/DisplayResult.h"

namespace Kivo::device3d {

using Result = platform::DisplayResult;
using platform::Failed;

enum class Format : uint32_t {
  Unknown = 0,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A4R4G4B4 = 26,
};

// Bytes per pixel of a format (0 for Unknown).
int BytesPerPixel(Format f);

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

inline constexpr uint32_t kUsageRenderTarget = 0x1;
inline constexpr uint32_t kUsageWriteOnly = 0x8;
inline constexpr uint32_t kUsageDynamic = 0x200;

inline constexpr uint32_t kLockReadOnly = 0x10;
inline constexpr uint32_t kLockNoOverwrite = 0x1000;
inline constexpr uint32_t kLockDiscard = 0x2000;

inline constexpr uint32_t kClearTarget = 0x1;

// Render states.
enum RenderState : uint32_t {
  RS_ZEnable = 7,
  RS_FillMode = 8,
  RS_ZWriteEnable = 14,
  RS_SrcBlend = 19,
  RS_DestBlend = 20,
  RS_CullMode = 22,
  RS_DitherEnable = 26,
  RS_AlphaBlendEnable = 27,
  RS_SpecularEnable = 29,
  RS_Clipping = 136,
  RS_Lighting = 137,
};
inline constexpr int kRenderStateCount = 256;

// Texture-stage states.
enum StageState : uint32_t {
  TSS_ColorOp = 1,
  TSS_ColorArg1 = 2,
  TSS_ColorArg2 = 3,
  TSS_AlphaOp = 4,
  TSS_AlphaArg1 = 5,
  TSS_AlphaArg2 = 6,
  TSS_TexCoordIndex = 11,
  TSS_AddressU = 13,
  TSS_AddressV = 14,
  TSS_MagFilter = 16,
  TSS_MinFilter = 17,
  TSS_MipFilter = 18,
  TSS_TextureTransformFlags = 24,
};
inline constexpr int kStageStateCount = 32;
inline constexpr int kStageCount = 2;

// Stage operations and arguments.
enum : uint32_t {
  TOP_Disable = 1,
  TOP_SelectArg1 = 2,
  TOP_SelectArg2 = 3,
  TOP_Modulate = 4,
  TOP_Add = 7,
  TOP_AddSigned = 8,
};
enum : uint32_t { TA_Diffuse = 0, TA_Current = 1, TA_Texture = 2 };
enum : uint32_t { TADDRESS_Wrap = 1, TADDRESS_Mirror = 2, TADDRESS_Clamp = 3 };
enum : uint32_t { TEXF_None = 0, TEXF_Point = 1, TEXF_Linear = 2 };
enum : uint32_t { TTFF_Disable = 0, TTFF_Count4 = 4 };

// Blend factors.
enum : uint32_t {
  BLEND_Zero = 1,
  BLEND_One = 2,
  BLEND_SrcColor = 3,
  BLEND_InvSrcColor = 4,
  BLEND_SrcAlpha = 5,
  BLEND_InvSrcAlpha = 6,
  BLEND_DestAlpha = 7,
  BLEND_InvDestAlpha = 8,
  BLEND_DestColor = 9,
  BLEND_InvDestColor = 10,
};

enum : uint32_t { CULL_None = 1, CULL_CW = 2, CULL_CCW = 3 };
enum : uint32_t { FILL_Point = 1, FILL_Wireframe = 2, FILL_Solid = 3 };

enum PrimitiveType : uint32_t {
  PT_PointList = 1,
  PT_LineList = 2,
  PT_LineStrip = 3,
  PT_TriangleList = 4,
  PT_TriangleStrip = 5,
  PT_TriangleFan = 6,
};

// Transforms.
enum TransformState : uint32_t {
  TS_View = 2,
  TS_Projection = 3,
  TS_Texture0 = 16,
  TS_Texture1 = 17,
  TS_World = 256,
};

// Flexible vertex-format bits.
inline constexpr uint32_t kFvfXyz = 0x2;
inline constexpr uint32_t kFvfXyzRhw = 0x4;
inline constexpr uint32_t kFvfPositionMask = 0xE;
inline constexpr uint32_t kFvfDiffuse = 0x40;
inline constexpr uint32_t kFvfSpecular = 0x80;
inline constexpr uint32_t kFvfTexCountShift = 8;
inline constexpr uint32_t kFvfTexCountMask = 0xF00;
// Transformed and untransformed vertices with two texture-coordinate pairs.
inline constexpr uint32_t kFvfTransformed = 0x2C4;
inline constexpr uint32_t kFvfUntransformed = 0x2C2;

// Bytes per vertex of a layout; 0 when the device does not take it.
uint32_t VertexSize(uint32_t fvf);

// A 4 x 4 matrix, row after row; a row vector is multiplied from the left.
using Matrix4 = std::array<float, 16>;
Matrix4 IdentityMatrix();

struct Viewport {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float minZ = 0;
  float maxZ = 1;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct RectI {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct LockedRect {
  int pitch = 0;
  void* bits = nullptr;
};

// What the device reports of itself.
struct Caps {
  uint32_t maxTextureWidth = 2048;
  uint32_t maxTextureHeight = 2048;
  uint32_t maxTextureAspectRatio = 0;  // 0: no limit
};

enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3, CopyVSync = 4 };

struct PresentParams {
  int backBufferWidth = 0;
  int backBufferHeight = 0;
  Format backBufferFormat = Format::Unknown;
  int backBufferCount = 0;
  SwapEffect swapEffect = SwapEffect::Discard;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  uint32_t fullScreenRefreshRate = 0;
  uint32_t fullScreenPresentationInterval = 0;
};

}  // namespace Kivo::device3d
