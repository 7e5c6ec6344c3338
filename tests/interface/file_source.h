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

class FileSource {
  public:
    explicit FileSource(std::string path);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    const AudioSource* table() const { return &slots_.table; }

    // Where the next read starts and where the last delivery began.
    long nextRead = 0;
    long lastDelivery = 0;
    int32_t bitRate = 0; // from request 12
    int opens = 0, closes = 0;

  private:
    struct Slots {
        AudioSource table;
        FileSource* self;
    } slots_;
    std::string path_;
    std::FILE* file_ = nullptr;

    static FileSource* Of(const AudioSource* table);
    bool SeekTo(long offset);
    static int32_t ZAV_CALL Read(const AudioSource*, void*, void*, int32_t*);
    static int32_t ZAV_CALL Information(const AudioSource*, AudioSourceInfo*);
    static int32_t ZAV_CALL GetAbs(const AudioSource*, void*, int32_t, AudioAbsPosition*);
    static int32_t ZAV_CALL SetAbs(const AudioSource*, void*, const AudioAbsPosition*);
    static int32_t ZAV_CALL GetRate(const AudioSource*, void*, int32_t, double*);
    static int32_t ZAV_CALL SetRate(const AudioSource*, void*, const double*);
    static int32_t ZAV_CALL GetTime(const AudioSource*, void*, int32_t, double*);
    static int32_t ZAV_CALL SetTime(const AudioSource*, void*, const double*);
    static int32_t ZAV_CALL Query(const AudioSource*, void*, int32_t, void*);
    static int32_t ZAV_CALL Request(const AudioSource*, void*, int32_t, void*);
    static int32_t ZAV_CALL OpenClose(const AudioSource*, void**, int32_t);
};
