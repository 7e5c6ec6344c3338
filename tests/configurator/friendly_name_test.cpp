// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/friendly_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Checks velm::ConvertFriendlyName, which writes a wide name as narrow text into a buffer that the
// caller supplies. ASCII comes through unchanged, an empty or null name gives "", and a long name
// is cut so that the terminator still fits.
TEST(FriendlyName, ConvertsAsciiNames) {
    char buffer[velm::kFriendlyNameBufferSize];
    velm::ConvertFriendlyName(L"Velm Audio Decoder", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Velm Audio Decoder");
}

TEST(FriendlyName, EmptyAndMissingNamesGiveEmptyText) {
    char buffer[velm::kFriendlyNameBufferSize];
    // The marker proves that the call writes the terminator itself; a stray zero byte on the stack
    // could otherwise pass for an empty result.
    buffer[0] = 'x';
    velm::ConvertFriendlyName(L"", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'x';
    velm::ConvertFriendlyName(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(FriendlyName, LongNamesAreCutToTheBufferAndTerminated) {
    // 254 and 255 come through whole; 256 is the first length to lose a character.
    for (size_t length : {254u, 255u, 256u, 300u, 1000u}) {
        const std::wstring name(length, L'n');
        // Guard bytes after the buffer show any overrun.
        char buffer[velm::kFriendlyNameBufferSize + 8];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        velm::ConvertFriendlyName(name.c_str(), buffer, velm::kFriendlyNameBufferSize);
        const size_t expected = length < 255 ? length : 255;
        EXPECT_EQ(std::string(buffer), std::string(expected, 'n')) << length;
        for (size_t i = velm::kFriendlyNameBufferSize; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << length;
    }
}

} // namespace
