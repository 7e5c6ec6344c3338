// SPDX-License-Identifier: BSD-2-Clause
#include "tests/interface/file_source.h"

// Only the path is stored. A file that cannot be opened therefore shows up at the open request, as
// ZAV_STATUS_CONNECT_REFUSED, and not here.
FileSource::FileSource(std::string path) : path_(std::move(path)) {}

FileSource::~FileSource() {
    if (file_) std::fclose(file_);
}

// nextRead moves only after a successful seek, so a refused position leaves the next read where it
// was.
bool FileSource::SeekTo(long offset) {
    if (!file_ || offset < 0 || std::fseek(file_, offset, SEEK_SET) != 0) return false;
    nextRead = offset;
    return true;
}

int32_t FileSource::Read(void* handle, void* destination, int32_t* count) {
    // A handle kept from before a close delivers nothing.
    std::FILE* file = handle == file_ ? file_ : nullptr;
    size_t n = file ? std::fread(destination, 1, size_t(*count), file) : 0;
    // The start must be saved before nextRead advances. With nextRead at 1000 and 300 bytes read,
    // lastDelivery becomes 1000 and nextRead 1300; a position query with 120 bytes consumed then
    // gives 1120.
    lastDelivery = nextRead;
    nextRead += long(n);
    *count = int32_t(n);
    return 0;
}

int32_t FileSource::Information(AudioSourceInfo* info) {
    info->streamType = 1;
    int32_t filled = 0;
    // A request without a list gets an entry count of 0; one with room for at least one entry gets
    // the single stream.
    if (info->entries && info->capacity > 0)
        info->entries[filled++] = {ZAV_STREAM_MPEG_AUDIO_0, 0, 2};
    info->entryCount = filled;
    return 0;
}

int32_t FileSource::GetAbsPosition(void*, int32_t consumed, AudioAbsPosition* out) {
    out->words[0] = int32_t(lastDelivery + consumed);
    out->words[1] = out->words[2] = 0;
    return 0;
}

int32_t FileSource::SetAbsPosition(void*, const AudioAbsPosition* position) {
    return SeekTo(position->words[0]) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t FileSource::GetRatePosition(void*, int32_t consumed, double* out) {
    *out = double(lastDelivery + consumed);
    return 0;
}

int32_t FileSource::SetRatePosition(void*, const double* position) {
    return SeekTo(long(*position)) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t FileSource::GetTimePosition(void*, int32_t consumed, double* out) {
    // Without an announced bit rate there is no time measure, and the division below would be by
    // zero.
    if (bitRate <= 0) return ZAV_STATUS_POSITION_UNAVAILABLE;
    *out = double(lastDelivery + consumed) * 8.0 / double(bitRate);
    return 0;
}

int32_t FileSource::SetTimePosition(void*, const double* seconds) {
    if (bitRate <= 0) return ZAV_STATUS_SET_POSITION_REFUSED;
    // This inverts GetTimePosition: 1.5 seconds at a bit rate of 160000 is byte 30000. The cast
    // drops any fraction of a byte.
    return SeekTo(long(*seconds * double(bitRate) / 8.0)) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t FileSource::Query(void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM) return ZAV_STATUS_INVALID_ARGUMENT;
    *static_cast<int32_t*>(value) = ZAV_STREAM_MPEG_AUDIO_0;
    return 0;
}

int32_t FileSource::Request(void*, int32_t code, void* value) {
    // Other codes are accepted and ignored, and their value is not read.
    if (code == ZAV_REQUEST_BIT_RATE) bitRate = *static_cast<int32_t*>(value);
    return 0;
}

int32_t FileSource::OpenClose(void** handleCell, int32_t mode) {
    if (mode == ZAV_SOURCE_OPEN) {
        opens++;
        if (!file_) file_ = std::fopen(path_.c_str(), "rb");
        if (!file_) return ZAV_STATUS_CONNECT_REFUSED;
        // A newly opened FILE* starts at byte 0, so this seek lets a reconnected source continue
        // where reading stopped.
        SeekTo(nextRead);
        *handleCell = file_;
        return 0;
    }
    closes++;
    if (file_) std::fclose(file_);
    // Clearing the pointer keeps the destructor from closing the file twice and makes Read reject
    // the old handle.
    file_ = nullptr;
    return 0;
}
