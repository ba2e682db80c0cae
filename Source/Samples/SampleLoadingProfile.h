#pragma once

#include <cstdint>

namespace orvella::engine
{
/** The user's sample loading setting. */
enum SampleLoadingMode : int
{
    fastDisk = 0,
    slowDisk = 1,
    fullLoad = 2
};

/** How streamed samples of one loading mode are opened and cached. */
struct SampleLoadingProfile
{
    SampleLoadingMode mode = fastDisk;
    int preloadFrames = 4096;           // frames decoded into memory when a streamed sample opens
    int64_t pageCacheBytes = 268435456; // page-cache budget of the streaming manager of this mode
};

/** The profile of each mode: fast disk {4096, 256 MiB}, slow disk {16384, 1 GiB}, full load {0, 0}. */
inline SampleLoadingProfile profileForMode (SampleLoadingMode mode)
{
    switch (mode)
    {
        case slowDisk:
            return { slowDisk, 16384, 1073741824 };
        case fullLoad:
            return { fullLoad, 0, 0 };
        case fastDisk:
        default:
            return { fastDisk, 4096, 268435456 };
    }
}

/** How one sample is to be loaded; part of a pooled sample's identity. */
struct SampleLoadPlan
{
    bool stream = false;
    SampleLoadingProfile profile;
};
} // namespace orvella::engine
