// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/zavdecode/progress.h"

namespace zavdecode {
namespace {

TEST(Progress, CountsAgainstTheRangeBeingDecoded) {
    // A 200 s stream of 3,200,000 bytes, decoded from 100 s on.
    ProgressRange r;
    r.start = 100;
    r.streamTotal = 200;
    r.endByte = 3200000;
    r.startByte = 1600000;
    ProgressFigures f = FiguresOf(r, 50, 2400000);
    EXPECT_DOUBLE_EQ(*f.fraction, 0.5);
    EXPECT_DOUBLE_EQ(*f.total, 100);
    EXPECT_DOUBLE_EQ(*FiguresOf(r, 100, 3200000).fraction, 1.0);
    // With --duration, its length is the whole range.
    r.duration = 20;
    f = FiguresOf(r, 5, 1680000);
    EXPECT_DOUBLE_EQ(*f.fraction, 0.25);
    EXPECT_DOUBLE_EQ(*f.total, 20);
    // A pipe without an information frame: nothing to count against.
    ProgressRange pipe;
    f = FiguresOf(pipe, 5, 100000);
    EXPECT_FALSE(f.fraction);
    EXPECT_FALSE(f.total);
}

} // namespace
} // namespace zavdecode
