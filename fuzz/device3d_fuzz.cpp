// Random states, primitives and vertices (NaN, infinite and sliver ones
// included) through the software 3D device into a render target whose
// viewport leaves a guard band: nothing outside the viewport may change.
#include "framework/device3d/Device3D.h"

#include "FuzzReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace Kivo::device3d;

// The target is 48 by 40 with a border of 6 pixels on each side, so the viewport covers x 6 to 41
// and y 6 to 33. The final check relies on the same three numbers.
constexpr int kWidth = 48;
constexpr int kHeight = 40;
constexpr int kGuard = 6;
constexpr uint32_t kGuardColour = 0xFF5A5A5Au;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order of the reads below is the layout of the input, so moving or adding one changes
    // what every later byte of an existing input means.
    FuzzReader in{data, size};
    static const Format kTargets[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5};
    static const Format kTextures[] = {Format::A8R8G8B8, Format::A4R4G4B4, Format::R5G6B5};
    const Format targetFormat = kTargets[in.Get<uint8_t>() % 4];

    Driver driver;
    PresentParams params;
    params.backBufferWidth = kWidth;
    params.backBufferHeight = kHeight;
    params.backBufferFormat = targetFormat;
    params.backBufferCount = 1;
    std::unique_ptr<Device> device;
    if (driver.CreateDevice(nullptr, params, device) != Result::Ok)
        return 0;
    SurfacePtr target;
    device->GetRenderTarget(target);
    // The whole target is filled before any state is set, so any later change in the border must
    // come from the draw.
    target->Fill(kGuardColour);

    for (uint32_t stage = 0; stage < 2; ++stage) {
        // Sides run from 1 to 9, so odd sizes and single-pixel textures occur: a byte of 9 gives
        // 1, a byte of 8 gives 9.
        const int w = 1 + in.Get<uint8_t>() % 9, h = 1 + in.Get<uint8_t>() % 9;
        TexturePtr texture;
        // A byte divisible by 4 leaves the stage without a texture, and then no format or pixel
        // bytes are consumed.
        if (in.Get<uint8_t>() % 4 != 0 &&
            device->CreateTexture(w, h, 1, 0, kTextures[in.Get<uint8_t>() % 3], Pool::Managed, texture) == Result::Ok) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    texture->SetPixelAt(x, y, in.Get<uint32_t>());
            device->SetTexture(stage, texture);
        }
        static const uint32_t kStates[] = {TSS_ColorOp,  TSS_ColorArg1, TSS_ColorArg2,     TSS_AlphaOp,
                                           TSS_AlphaArg1, TSS_AlphaArg2, TSS_TexCoordIndex, TSS_AddressU,
                                           TSS_AddressV,  TSS_MagFilter, TSS_MinFilter,     TSS_TextureTransformFlags};
        // Each state gets 0 to 9, whatever range that state itself has.
        for (uint32_t state : kStates)
            device->SetTextureStageState(stage, state, in.Get<uint8_t>() % 10);
    }
    static const uint32_t kRender[] = {RS_SrcBlend, RS_DestBlend, RS_CullMode, RS_FillMode, RS_AlphaBlendEnable};
    for (uint32_t state : kRender)
        device->SetRenderState(state, in.Get<uint8_t>() % 11);
    // An even byte keeps the device's own matrix and takes no floats from the input.
    for (uint32_t which : {TS_World, TS_View, TS_Projection, TS_Texture0, TS_Texture1}) {
        if (in.Get<uint8_t>() % 2 == 0)
            continue;
        Matrix4 m;
        for (float& f : m)
            f = in.Get<float>();
        device->SetTransform(which, m);
    }
    const Viewport vp{kGuard, kGuard, kWidth - 2 * kGuard, kHeight - 2 * kGuard, 0.0f, 1.0f};
    device->SetViewport(vp);

    const bool transformed = in.Get<uint8_t>() % 2 == 0;
    const uint32_t fvf = transformed ? kFvfTransformed : kFvfUntransformed;
    const uint32_t stride = VertexSize(fvf);
    const uint32_t type = 2 + in.Get<uint8_t>() % 5;  // lines, strips, lists and fans
    const uint32_t count = 1 + in.Get<uint8_t>() % 12;
    // Room for three vertices per primitive plus six more, which covers lists as well as strips
    // and fans: 12 triangles as a list need 36 vertices and the buffer holds 42.
    std::vector<uint8_t> vertices(static_cast<size_t>(count + 2) * 3 * stride);
    for (uint8_t& b : vertices)
        b = in.Get<uint8_t>();
    device->SetVertexShader(fvf);
    device->BeginScene();
    device->DrawPrimitiveUP(type, count, vertices.data(), stride);
    device->EndScene();

    // The border is compared with a pixel read back, not with kGuardColour, because the 16-bit
    // formats keep fewer bits of it. Should this corner itself be overwritten, the untouched
    // border pixels differ from it and the check still fires.
    const uint32_t guard = target->PixelAt(0, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= kGuard && x < kWidth - kGuard && y >= kGuard && y < kHeight - kGuard;
            if (!inside && target->PixelAt(x, y) != guard)
                std::abort();
        }
    return 0;
}
