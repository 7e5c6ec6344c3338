// SPDX-License-Identifier: BSD-2-Clause
#include "bench/decoder.h"

// Hands each factory just the fields it takes, so choice.cpu has no effect here; an unknown kind
// writes through error, which must not be null.
std::unique_ptr<Decoder> MakeDecoder(const DecoderChoice& choice, std::string* error) {
    switch (choice.kind) {
    case DecoderChoice::kZav:
        return MakeZavDecoder(choice.library, choice.build, error);
    case DecoderChoice::kMpg123:
        return MakeMpg123Decoder(choice.mpg123Decoder, error);
    case DecoderChoice::kAvcodec:
        return MakeAvcodecDecoder(choice.toS16, error);
    }
    *error = "unknown decoder kind";
    return nullptr;
}
