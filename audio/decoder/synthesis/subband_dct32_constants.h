// SPDX-License-Identifier: BSD-2-Clause
// The constants of the matrixing's fast DCT (subband_dct32.cpp), shared by
// the C kernel and the lanes of the SIMD kernels: plain data only.
#pragma once

namespace dct32 {

// 1 / (2 cos((2i + 1) pi / 64)), 1 / (2 cos((2i + 1) pi / 32)), 1 / (2 cos((2i + 1) pi / 16)).
constexpr double kC64[16] = {
    0.5006029982351963, 0.5054709598975436, 0.5154473099226246, 0.5310425910897841,
    0.5531038960344445, 0.5829349682061339, 0.6225041230356648, 0.6748083414550057,
    0.7445362710022986, 0.8393496454155268, 0.9725682378619608, 1.1694399334328847,
    1.4841646163141662, 2.057781009953411,  3.407608418468719,  10.190008123548033};
constexpr double kC32[8] = {0.5024192861881557, 0.5224986149396889, 0.5669440348163577,
                            0.6468217833599901, 0.7881546234512502, 1.060677685990347,
                            1.7224470982383342, 5.101148618689155};
constexpr double kC16[4] = {0.5097955791041592, 0.6013448869350453, 0.8999762231364157,
                            2.5629154477415055};
constexpr double kR = 0.7071067811865476;  // sqrt(1/2)
constexpr double kQ = 0.9238795325112867;  // cos(pi/8)
constexpr double kK1 = -0.541196100146197; // -1 / (2 cos(pi/8))
constexpr double kK3 = 1.3065629648763766; // 1 / (2 cos(3 pi/8))

} // namespace dct32
