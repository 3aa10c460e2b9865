#pragma once

/** The sample rate and block size the audio tests render at, as a device commonly runs, where a
    test needs no others of its own. */
inline constexpr double renderRate = 48000.0;
inline constexpr int renderBlockSize = 512;
inline constexpr double renderBlockSeconds = renderBlockSize / renderRate;
