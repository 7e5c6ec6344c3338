// SPDX-License-Identifier: BSD-2-Clause
#include "bench/decoder.h"

std::unique_ptr<Decoder> MakeDecoder(const DecoderSpec& spec, std::string* error) {
    switch (spec.kind) {
    case DecoderSpec::kZav:
        return MakeZavDecoder(spec.library, error);
    case DecoderSpec::kMpg123:
        return MakeMpg123Decoder(spec.mpg123Decoder, error);
    case DecoderSpec::kAvcodec:
        return MakeAvcodecDecoder(spec.toS16, error);
    }
    *error = "unknown decoder kind";
    return nullptr;
}
