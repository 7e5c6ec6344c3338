// SPDX-License-Identifier: BSD-2-Clause
// Layer I requantisation.
#pragma once

#include <cstdint>

// ((v x C[nb]) - D[nb]) x scale in double precision, nb = 2..15.
double RequantizeLayerI(uint32_t v, int nb, float scale);
