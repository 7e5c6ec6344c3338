// SPDX-License-Identifier: BSD-2-Clause
// An AudioSource over a file, as a host's would be: the open slot opens the
// file and hands its FILE* over as the source handle, reads come straight
// from the file, and the three measures are byte offsets (rate, absolute)
// and bytes x 8 / the bit rate that request 12 announced (time).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/interface/zav.h"
#include "tools/host/audio_source_adapter.h"

class FileSource : public zavhost::AudioSourceAdapter {
  public:
    explicit FileSource(std::string path);
    ~FileSource() override;

    const AudioSource* table() const { return Table(); }

    // Where the next read starts and where the last delivery began.
    long nextRead = 0;
    long lastDelivery = 0;
    int32_t bitRate = 0; // from request 12
    int opens = 0, closes = 0;

  private:
    std::string path_;
    std::FILE* file_ = nullptr;

    bool SeekTo(long offset);
    int32_t Read(void* handle, void* destination, int32_t* count) override;
    int32_t Information(AudioSourceInfo* info) override;
    int32_t GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) override;
    int32_t SetAbsPosition(void* handle, const AudioAbsPosition* position) override;
    int32_t GetRatePosition(void* handle, int32_t consumed, double* out) override;
    int32_t SetRatePosition(void* handle, const double* position) override;
    int32_t GetTimePosition(void* handle, int32_t consumed, double* out) override;
    int32_t SetTimePosition(void* handle, const double* seconds) override;
    int32_t Query(void* handle, int32_t code, void* value) override;
    int32_t Request(void* handle, int32_t code, void* value) override;
    int32_t OpenClose(void** handleCell, int32_t mode) override;
};
