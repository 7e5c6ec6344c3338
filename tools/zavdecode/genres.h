// SPDX-License-Identifier: BSD-2-Clause
// The genres that ID3v1 tags (and ID3v2 references such as "(17)") give by
// number: the 80 of ID3v1, then Winamp's additions up to 191.
#pragma once

#include <string>

namespace zavdecode {

// The genre's name, or empty for a number without one (255: no genre).
std::string GenreName(int number);

// An ID3v2 genre text as people read it: "(17)" and "17" become "Rock",
// "(17)Rock 'n' Roll" the refinement, "(RX)" and "(CR)" "Remix" and
// "Cover", "((" a literal "(".
std::string Id3v2Genre(const std::string& text);

} // namespace zavdecode
