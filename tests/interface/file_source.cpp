// SPDX-License-Identifier: BSD-2-Clause
#include "tests/interface/file_source.h"

#include <cstring>

FileSource::FileSource(std::string path) : path_(std::move(path)) {
    std::memset(&slots_, 0, sizeof slots_);
    slots_.self = this;
    AudioSource& t = slots_.table;
    t.read = Read;
    t.information = Information;
    t.getAbsPosition = GetAbs;
    t.setAbsPosition = SetAbs;
    t.getRatePosition = GetRate;
    t.setRatePosition = SetRate;
    t.getTimePosition = GetTime;
    t.setTimePosition = SetTime;
    t.query = Query;
    t.request = Request;
    t.openClose = OpenClose;
}

FileSource::~FileSource() {
    if (file_) std::fclose(file_);
}

FileSource* FileSource::Of(const AudioSource* table) {
    return reinterpret_cast<const Slots*>(table)->self;
}

bool FileSource::SeekTo(long offset) {
    if (!file_ || offset < 0 || std::fseek(file_, offset, SEEK_SET) != 0) return false;
    nextRead = offset;
    return true;
}

int32_t ZAV_CALL FileSource::Read(const AudioSource* t, void* handle, void* destination,
                                  int32_t* count) {
    FileSource* s = Of(t);
    // A handle kept from before a close delivers nothing.
    std::FILE* file = handle == s->file_ ? s->file_ : nullptr;
    size_t n = file ? std::fread(destination, 1, size_t(*count), file) : 0;
    s->lastDelivery = s->nextRead;
    s->nextRead += long(n);
    *count = int32_t(n);
    return 0;
}

int32_t ZAV_CALL FileSource::Information(const AudioSource*, AudioSourceInfo* info) {
    info->streamType = 1;
    int32_t filled = 0;
    if (info->entries && info->capacity > 0)
        info->entries[filled++] = {ZAV_STREAM_MPEG_AUDIO_0, 0, 2};
    info->entryCount = filled;
    return 0;
}

int32_t ZAV_CALL FileSource::GetAbs(const AudioSource* t, void*, int32_t consumed,
                                    AudioAbsPosition* out) {
    FileSource* s = Of(t);
    out->words[0] = int32_t(s->lastDelivery + consumed);
    out->words[1] = out->words[2] = 0;
    return 0;
}

int32_t ZAV_CALL FileSource::SetAbs(const AudioSource* t, void*, const AudioAbsPosition* p) {
    return Of(t)->SeekTo(p->words[0]) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t ZAV_CALL FileSource::GetRate(const AudioSource* t, void*, int32_t consumed, double* out) {
    *out = double(Of(t)->lastDelivery + consumed);
    return 0;
}

int32_t ZAV_CALL FileSource::SetRate(const AudioSource* t, void*, const double* p) {
    return Of(t)->SeekTo(long(*p)) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t ZAV_CALL FileSource::GetTime(const AudioSource* t, void*, int32_t consumed, double* out) {
    FileSource* s = Of(t);
    if (s->bitRate <= 0) return ZAV_STATUS_POSITION_UNAVAILABLE;
    *out = double(s->lastDelivery + consumed) * 8.0 / double(s->bitRate);
    return 0;
}

int32_t ZAV_CALL FileSource::SetTime(const AudioSource* t, void*, const double* p) {
    FileSource* s = Of(t);
    if (s->bitRate <= 0) return ZAV_STATUS_SET_POSITION_REFUSED;
    return s->SeekTo(long(*p * double(s->bitRate) / 8.0)) ? 0 : ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t ZAV_CALL FileSource::Query(const AudioSource*, void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM) return ZAV_STATUS_INVALID_ARGUMENT;
    *static_cast<int32_t*>(value) = ZAV_STREAM_MPEG_AUDIO_0;
    return 0;
}

int32_t ZAV_CALL FileSource::Request(const AudioSource* t, void*, int32_t code, void* value) {
    if (code == ZAV_REQUEST_BIT_RATE) Of(t)->bitRate = *static_cast<int32_t*>(value);
    return 0;
}

int32_t ZAV_CALL FileSource::OpenClose(const AudioSource* t, void** cell, int32_t mode) {
    FileSource* s = Of(t);
    if (mode == ZAV_SOURCE_OPEN) {
        s->opens++;
        if (!s->file_) s->file_ = std::fopen(s->path_.c_str(), "rb");
        if (!s->file_) return ZAV_STATUS_CONNECT_REFUSED;
        s->SeekTo(s->nextRead);
        *cell = s->file_;
        return 0;
    }
    s->closes++;
    if (s->file_) std::fclose(s->file_);
    s->file_ = nullptr;
    return 0;
}
