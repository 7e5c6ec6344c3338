// SPDX-License-Identifier: BSD-2-Clause
/*
 * The smallest useful host of the library, in C: decodes an MPEG audio file
 * to raw interleaved 16-bit PCM on standard output.
 *
 *   minimal_host song.mp3 > song.pcm
 *
 * A host hands the library a table of callbacks (AudioSource); this one reads
 * a FILE*, reports one elementary stream and refuses jumps. zavdecode is the
 * full host.
 */
#include <stdio.h>
#include <string.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <zav/zav.h>

/* A source over an open FILE*: the handle is the FILE*. */
static FILE* input;

static int32_t ZAV_CALL Read(const AudioSource* s, void* h, void* to, int32_t* count) {
    (void)s;
    *count = (int32_t)fread(to, 1, (size_t)*count, (FILE*)h);
    return 0;
}
static int32_t ZAV_CALL Info(const AudioSource* s, AudioSourceInfo* info) {
    (void)s;
    info->streamType = 1; /* an MPEG audio elementary stream */
    info->entryCount = 0;
    return 0;
}
static int32_t ZAV_CALL GetAbs(const AudioSource* s, void* h, int32_t used, AudioAbsPosition* p) {
    (void)s, (void)h, (void)used;
    memset(p, 0, sizeof *p);
    return 0;
}
static int32_t ZAV_CALL SetAbs(const AudioSource* s, void* h, const AudioAbsPosition* p) {
    (void)s, (void)h, (void)p;
    return ZAV_STATUS_SET_POSITION_REFUSED;
}
static int32_t ZAV_CALL GetRate(const AudioSource* s, void* h, int32_t used, double* p) {
    (void)s, (void)h, (void)used;
    *p = 0;
    return 0;
}
static int32_t ZAV_CALL SetRate(const AudioSource* s, void* h, const double* p) {
    (void)s, (void)h, (void)p;
    return ZAV_STATUS_SET_POSITION_REFUSED;
}
static int32_t ZAV_CALL Request(const AudioSource* s, void* h, int32_t code, void* v) {
    (void)s, (void)h, (void)code, (void)v;
    return 0;
}
static int32_t ZAV_CALL OpenClose(const AudioSource* s, void** cell, int32_t mode) {
    (void)s;
    if (mode == ZAV_SOURCE_OPEN) *cell = input;
    return 0;
}

int main(int argc, char** argv) {
    AudioSource source = {0};
    AudioStream* stream;
    AudioFrame* frame;
    int32_t status;
    if (argc < 2 || !(input = fopen(argv[1], "rb"))) return 1;
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY); /* PCM, not text */
#endif
    source.read = Read;
    source.information = Info;
    source.getAbsPosition = GetAbs;
    source.setAbsPosition = SetAbs;
    source.getRatePosition = GetRate;
    source.setRatePosition = SetRate;
    source.query = Request;
    source.request = Request;
    source.openClose = OpenClose; /* time slots left null: no time positions */
    if (zavCreateAudioStream(&stream, &source) != 0) return 1;
    while ((status = zavGetNextAudioFrame(stream, &frame)) != ZAV_STATUS_END_OF_STREAM)
        if (status == 0) /* interleaved 16-bit PCM */
            fwrite(frame->samples, 2, (size_t)(frame->channels * frame->samplesPerChannel), stdout);
    zavDestroyAudioStream(stream);
    fclose(input);
    return 0;
}
