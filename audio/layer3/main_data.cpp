// SPDX-License-Identifier: BSD-2-Clause
// The bit reservoir: a frame's main data begins main_data_begin bytes of main
// data before the frame, spread over earlier frames between their headers and
// side information. The history of the last frames says where those are.
#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/layer3/side_info.h"

namespace {

// Appends up to n bytes from the input cursor to the bit reader's buffer,
// never past its end.
struct MainDataWriter {
    InputBuffer* input;
    uint8_t* buffer;
    int32_t written;

    void Append(int32_t n) {
        if (n <= 0) return;
        if (n > kBitReaderBytes - written) n = kBitReaderBytes - written;
        CopyInputBytes(input, buffer + written, n);
        written += n;
    }
};

} // namespace

int32_t AssembleMainData(const Layer3Context& frame, int32_t length) {
    BitReader* reader = frame.reader;
    InputBuffer* input = frame.input;
    if (length < 0) length = 0;
    if (length > kBitReaderBytes) length = kBitReaderBytes;
    StartPayload(reader, length);

    // Offsets as they stand now; a refill during the copies moves the window,
    // but the distances between these places stay the same.
    int32_t offset[kMainDataHistoryEntries], before[kMainDataHistoryEntries];
    for (int i = 0; i < kMainDataHistoryEntries; i++) {
        offset[i] = input->history->offset[i];
        before[i] = input->history->bytesBeforeMainData[i];
    }
    const int32_t reservoir = input->history->mainDataBegin[0];

    MainDataWriter out{input, BitReaderBytes(reader), 0};
    if (reservoir > 0) {
        // Walk back over the frames whose headers lie inside the reservoir.
        // Past the oldest frame known, the reservoir can only continue in
        // bytes without a frame header: those delivered since the stream's
        // start or a jump, before the first frame found. A reservoir that
        // begins before them (or beyond the whole history) cannot be
        // gathered.
        const MainDataHistory& h = *input->history;
        int32_t c = offset[0] - reservoir;
        int i = 1;
        for (; i < h.known; i++) {
            if (c > offset[i] && c >= offset[i] + before[i]) break;
            c -= before[i];
        }
        if (i == kMainDataHistoryEntries || (i == h.known && c < h.firstByte))
            return kMainDataUnavailable;
        // Nothing is kept before the history area.
        if (c < -kHistoryBytes) c = -kHistoryBytes;
        SeekInput(input, c);
        for (int j = i - 1; j >= 0 && !input->exhausted; j--) {
            out.Append(offset[j] - c);
            SkipInput(input, before[j]);
            c = offset[j] + before[j];
        }
    }
    // The rest comes from the frame itself.
    if (out.written < length) out.Append(length - out.written);
    if (input->exhausted) return ZAV_STATUS_END_OF_STREAM;
    FinishPayload(reader, length);
    return 0;
}
