// QualitySettings: the device-dependent drawing settings (sync to the display, bones per vertex,
// texture resolution), and the graphics memory they are chosen by.
#pragma once

namespace engine {

class QualitySettings {
public:
    // 0: present at once; 1: wait for every display refresh.
    static int vSyncCount();
    static void SetVSyncCount(int count);
    // Bones that may move one vertex of a skinned mesh (1, 2, 4).
    static int skinWeights();
    static void SetSkinWeights(int bones);
    // Textures drawn from mip level n: 0 full size, 1 half, 2 quarter.
    static int globalTextureMipmapLimit();
    static void SetGlobalTextureMipmapLimit(int level);
    // The 3D view is drawn at this fraction of the screen's pixels (0.25..1) and stretched to fill
    // it; the interface is always drawn at full resolution.
    static float renderScale();
    static void SetRenderScale(float scale);
    // Back to the start-up values (tests).
    static void Reset();
};

class SystemInfo {
public:
    // Megabytes of graphics memory; 0 when the driver does not tell. An override (setting
    // "device.graphics_memory_mb", tests) stands in for it; < 0 removes the override.
    static int graphicsMemorySize();
    static void OverrideGraphicsMemoryMB(int megabytes);
};

} // namespace engine
