// SPDX-License-Identifier: BSD-2-Clause
// The library's own decode of a file, as zavdecode writes it (raw 16-bit
// PCM), run as a program beside the test (the same library build the
// filter loads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velm_test {

// zavdecode.exe ARGUMENTS --raw -o OUT FILE; false when it fails.
bool ZavdecodePcm(const std::string& zavdecode, const std::string& file,
                  const std::string& arguments, std::vector<int16_t>* pcm);

} // namespace velm_test
