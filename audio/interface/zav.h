// SPDX-License-Identifier: BSD-2-Clause
/*
 * zav: MPEG audio decoding library (MPEG-1 and the MPEG-2 lower sampling
 * frequencies, Layers I, II and III) with a plain C interface.
 *
 * A host creates one stream per compressed input and hands the library an
 * AudioSource: a table of callbacks through which the library reads bytes,
 * learns which audio streams the input carries, selects one and reads and
 * sets positions. zavGetNextAudioFrame returns one block of interleaved
 * signed 16-bit PCM per MPEG frame.
 *
 * Every function returns a status code: 0 for success, a negative code for
 * failure (ZAV_STATUS_*). All records are laid out exactly as declared here;
 * their sizes and offsets are pinned for 32-bit Windows (ILP32), 64-bit
 * Linux (LP64) and 64-bit Windows (LLP64) at the end of this header.
 */
#ifndef ZAV_H
#define ZAV_H

/* The ABI this header describes: the number in the shared object's name
 * (libzavgen.so.1) and in its symbol version node (ZAV_1). It changes only
 * when a host built against an earlier header would break. */
#define ZAV_ABI_VERSION 1

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define ZAV_CALL __stdcall
#else
#define ZAV_CALL
#endif

/* The DLL's exports are listed, undecorated, in its module-definition file. */
#if defined(_WIN32)
#define ZAV_EXPORT
#else
#define ZAV_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
enum {
    ZAV_STATUS_OK = 0,
    ZAV_STATUS_FAILED = -1,
    ZAV_STATUS_OUT_OF_MEMORY = -2,
    ZAV_STATUS_NOT_SUPPORTED = -3,
    ZAV_STATUS_CREATE_REFUSED = -6,
    ZAV_STATUS_INVALID_ARGUMENT = -7,
    ZAV_STATUS_NOT_IMPLEMENTED = -8,
    ZAV_STATUS_UNSUPPORTED_STREAM = -14,
    ZAV_STATUS_INVALID_HANDLE = -15,
    ZAV_STATUS_BUSY = -16,
    ZAV_STATUS_NOT_READY = -19,
    ZAV_STATUS_END_OF_STREAM = -20,
    ZAV_STATUS_SET_POSITION_REFUSED = -1001,
    ZAV_STATUS_POSITION_UNAVAILABLE = -1002,
    ZAV_STATUS_CONNECT_REFUSED = -1004,
    ZAV_STATUS_INFO_INCOMPLETE = -1009
};

/* Source request codes (the request and query slots). */
enum {
    ZAV_REQUEST_SELECT_STREAM = 9, /* int32 stream identifier */
    ZAV_REQUEST_BIT_RATE = 12      /* int32 bit rate, bits per second */
};

/* Modes of the open-or-close slot. */
enum { ZAV_SOURCE_OPEN = 1, ZAV_SOURCE_CLOSE = 2 };

/* Stream identifiers: MPEG system-layer stream numbers. */
enum {
    ZAV_STREAM_PRIVATE_1 = 0x1BD,    /* 445 */
    ZAV_STREAM_MPEG_AUDIO_0 = 0x1C0, /* 448 */
    ZAV_STREAM_MPEG_AUDIO_31 = 0x1DF /* 479 */
};

/* Kind of an AudioSourceStreamEntry that the library can select. */
enum { ZAV_STREAM_KIND_AUDIO = 2 };

/* Bytes the read slot is asked for in one delivery. */
enum { ZAV_READ_SIZE = 32768 };

typedef struct AudioStream AudioStream; /* opaque */

/* One decoded block of PCM. */
typedef struct AudioFrame {
    int32_t channels;          /* 1 or 2 */
    int32_t bitRate;           /* bits per second of the frame decoded */
    int32_t sampleRate;        /* Hz; after a conversion, the target rate */
    int32_t reserved;          /* always 0 */
    double timePosition;       /* seconds of the block's first sample; 0.0 unknown */
    double ratePosition;       /* the source's measure */
    int32_t samplesPerChannel; /* sample frames in the block */
    int16_t* samples;          /* interleaved, left first; 30720 samples of room */
} AudioFrame;

enum { ZAV_FRAME_CAPACITY = 30720 }; /* int16 samples in every AudioFrame buffer */

typedef struct AudioLibraryVersion {
    int32_t major;            /* 1 */
    int32_t minor;            /* 75 */
    const char* buildDate;    /* "Mmm dd yyyy", as the compiler's __DATE__ */
    const char* buildVariant; /* "GN" floating-point build, "OP" fixed-point build */
} AudioLibraryVersion;

/* Opaque 12-byte position of the source's own measure. */
typedef struct AudioAbsPosition {
    int32_t words[3];
} AudioAbsPosition;

typedef struct AudioSourceStreamEntry {
    int32_t identifier; /* 448..479 MPEG audio, 445 private stream 1 */
    int32_t reserved;   /* not read by the library */
    int32_t kind;       /* 2: an audio stream the library can select */
} AudioSourceStreamEntry;

typedef struct AudioSourceInfo {
    int32_t format;     /* stored at creation, not used further */
    int32_t reserved1;  /* not read */
    int32_t reserved2;  /* not read */
    int32_t streamType; /* 0 not yet known, 1 decodable, other values unsupported */
    int32_t entryCount; /* in: capacity; out: entries filled */
    int32_t capacity;   /* capacity of entries */
    AudioSourceStreamEntry* entries;
} AudioSourceInfo;

typedef struct AudioSource AudioSource;

/*
 * The host's callback table. Every slot receives the table itself first; most
 * then receive the source handle, the value the host stored through the
 * open slot. All slots return 0 for success or a negative code.
 */
typedef int32_t(ZAV_CALL* AudioSourceReadFn)(const AudioSource* source, void* handle,
                                             void* destination, int32_t* count);
/* read: place up to *count (preset to 32768) bytes at destination and set
 * *count to the number placed; 0 means the end of the input. Every delivery
 * but the last should be the full 32768 bytes. The return value is unused. */
typedef int32_t(ZAV_CALL* AudioSourceInfoFn)(const AudioSource* source, AudioSourceInfo* info);
/* information: fill streamType and at most capacity entries (entryCount). */
typedef int32_t(ZAV_CALL* AudioSourceGetAbsFn)(const AudioSource* source, void* handle,
                                               int32_t consumedBytes, AudioAbsPosition* out);
typedef int32_t(ZAV_CALL* AudioSourceSetAbsFn)(const AudioSource* source, void* handle,
                                               const AudioAbsPosition* position);
typedef int32_t(ZAV_CALL* AudioSourceGetDoubleFn)(const AudioSource* source, void* handle,
                                                  int32_t consumedBytes, double* out);
/* get rate / get time position: consumedBytes is the number of bytes of the
 * last delivery that the decoder has used (negative when its cursor lies in
 * bytes kept from the delivery before). Time is in seconds. */
typedef int32_t(ZAV_CALL* AudioSourceSetDoubleFn)(const AudioSource* source, void* handle,
                                                  const double* position);
/* set rate / set time position: 0 or positive accepts, and the decoder then
 * resynchronises on the bytes delivered from the new place. */
typedef int32_t(ZAV_CALL* AudioSourceRequestFn)(const AudioSource* source, void* handle,
                                                int32_t code, void* value);
/* query and request: code 9 (int32 stream identifier), code 12 (int32 bit rate). */
typedef int32_t(ZAV_CALL* AudioSourceOpenFn)(const AudioSource* source, void** handleCell,
                                             int32_t mode);
/* open (mode 1): store the handle in *handleCell; close (mode 2). */

struct AudioSource {
    void* slot0;                            /* not called */
    AudioSourceReadFn read;                 /* 1, required */
    AudioSourceInfoFn information;          /* 2, required */
    AudioSourceGetAbsFn getAbsPosition;     /* 3, required */
    AudioSourceSetAbsFn setAbsPosition;     /* 4, required */
    AudioSourceGetDoubleFn getRatePosition; /* 5, required */
    AudioSourceSetDoubleFn setRatePosition; /* 6, required */
    AudioSourceGetDoubleFn getTimePosition; /* 7, optional: null gives -3 */
    AudioSourceSetDoubleFn setTimePosition; /* 8, optional: null gives -3 */
    AudioSourceRequestFn query;             /* 9, required */
    AudioSourceRequestFn request;           /* 10, required */
    void* slot11;                           /* not called */
    void* slot12;                           /* not called */
    void* slot13;                           /* not called */
    AudioSourceOpenFn openClose;            /* 14, required */
};

/* Description of the last frame header parsed. */
typedef struct AudioStreamInfo2 {
    int32_t version;       /* 0 MPEG-1, 1 MPEG-2, 2 the 2.5 extension */
    int32_t channels;      /* 1 single channel, else 2 */
    int32_t bitRate;       /* bits per second */
    int32_t sampleRate;    /* Hz */
    int32_t copyright;     /* 0 or 1 */
    int32_t original;      /* 0 or 1 */
    int32_t protection;    /* 0: an error check word is present */
    int32_t layerCode;     /* 3 Layer I, 2 Layer II, 1 Layer III */
    int32_t mode;          /* 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel */
    int32_t modeExtension; /* 0..3 */
    int32_t emphasis;      /* 0..3 */
    int32_t padding;       /* 0 or 1 */
    int32_t privateBit;    /* 0 or 1 */
} AudioStreamInfo2;

typedef struct AudioStreamInfo {
    int32_t version;   /* 1 MPEG-1, 2 MPEG-2, 25 the 2.5 extension */
    int32_t layerCode; /* 3 Layer I, 2 Layer II, 1 Layer III */
    int32_t channels;
    int32_t bitRate;
    int32_t sampleRate;
    int32_t padding;
    int32_t privateBit;
    int32_t mode;
    int32_t modeExtension;
    int32_t copyright;
    int32_t original;
    int32_t emphasis;
    int32_t reserved; /* always 0 */
} AudioStreamInfo;

/* The decoder's own per-frame records, reached through AudioNotification. */
typedef struct FrameHeader {
    uint8_t id;            /* 1 MPEG-1, 0 lower sampling frequencies */
    uint8_t layerCode;     /* 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved */
    uint8_t protection;    /* 0: a 16-bit error check word follows */
    uint8_t bitRateIndex;  /* 0 free format, 15 forbidden */
    uint8_t samplingIndex; /* 3 reserved */
    uint8_t padding;
    uint8_t privateBit;
    uint8_t mode;
    uint8_t modeExtension;
    uint8_t copyright;
    uint8_t original;
    uint8_t emphasis;
    int32_t version;         /* 3 MPEG-1, 2 MPEG-2, 0 the 2.5 extension, 1 reserved */
    int32_t bound;           /* low subbands coded per channel */
    int32_t frameLength;     /* bytes, header included */
    int32_t sideInfoLength;  /* Layer III only, else 0 */
    int32_t frameCount;      /* frames accepted since the last reset */
    uint32_t headerTemplate; /* locked header bits; 0 none */
} FrameHeader;

typedef struct LayerIState {
    int32_t allocation[2][32];
    int32_t scaleIndex[2][32];
    float samples[2][32];
} LayerIState;

typedef struct LayerIIState {
    int32_t allocation[2][32];
    int32_t selection[2][32];
    int32_t scaleIndex[3][2][32];
    float samples[3][2][32];
} LayerIIState;

/* Layer III side information; per granule-channel fields are indexed by
 * gc = 2 x granule + channel. */
typedef struct Layer3SideInfo {
    int32_t mainDataBegin;
    int32_t privateBits;
    int32_t scfsi[2][4];
    int32_t part23Length[4];
    int32_t bigValues[4];
    int32_t globalGain[4];
    int32_t scalefacCompress[4];
    int32_t windowSwitchingFlag[4];
    int32_t blockType[4];
    int32_t mixedBlockFlag[4];
    int32_t tableSelect[4][3];
    int32_t subblockGain[4][3];
    int32_t region0Count[4];
    int32_t region1Count[4];
    int32_t preflag[4];
    int32_t scalefacScale[4];
    int32_t count1TableSelect[4];
    int32_t scalefactors[4][64];
} Layer3SideInfo;

enum { ZAV_NOTIFY_HEADER = 3, ZAV_NOTIFY_DECODED = 4 };

/* The record handed to the user callback. Words a kind does not write keep
 * what an earlier notification left. */
typedef struct AudioNotification {
    int32_t kind;                 /* 3 header accepted, 4 decode call ended */
    const FrameHeader* header;    /* kinds 3 and 4 */
    const LayerIState* layer1;    /* kind 4 */
    const LayerIIState* layer2;   /* kind 4 */
    const Layer3SideInfo* layer3; /* kind 4 */
    const void* word5;            /* null; kind 4 */
    int32_t unused[5];            /* never written */
    int32_t userData;             /* as given to zavSetUserAudioCallback */
} AudioNotification;

/* The return value is not used. */
typedef int32_t(ZAV_CALL* AudioUserCallback)(AudioNotification* notification);

/*
 * The exported functions. zav_functions.h, beside this header, lists each
 * one with its parameters, what it does and the codes it returns; every entry
 * becomes a declaration here:
 *
 *   ZAV_EXPORT int32_t ZAV_CALL name(parameters);
 */
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes)                                  \
    ZAV_EXPORT int32_t ZAV_CALL name parameters;
#include "zav_functions.h"
#undef ZAV_FUNCTION

#ifdef __cplusplus
}
#endif

/*
 * Record layouts, pinned for 32-bit Windows (ILP32) and for the two 64-bit
 * data models, LP64 (Linux) and LLP64 (Windows, where long stays 32 bits).
 * The records hold only fixed-size integers, doubles and pointers, so the
 * 64-bit models share one layout: the second column of each pin.
 */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define ZAV_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define ZAV_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
#if defined(_WIN64)
ZAV_STATIC_ASSERT(sizeof(void*) == 8 && sizeof(long) == 4 && sizeof(double) == 8,
                  "64-bit Windows is LLP64");
#elif defined(_WIN32)
ZAV_STATIC_ASSERT(sizeof(void*) == 4 && sizeof(double) == 8, "32-bit Windows is ILP32");
#elif defined(__LP64__)
ZAV_STATIC_ASSERT(sizeof(void*) == 8 && sizeof(long) == 8 && sizeof(double) == 8,
                  "64-bit Linux is LP64");
#endif
#define ZAV_PIN(T, field, ilp32, p64)                                                              \
    ZAV_STATIC_ASSERT(offsetof(T, field) == (sizeof(void*) == 4 ? (ilp32) : (p64)),                \
                      #T "." #field " offset")
#define ZAV_PIN_SIZE(T, ilp32, p64)                                                                \
    ZAV_STATIC_ASSERT(sizeof(T) == (sizeof(void*) == 4 ? (ilp32) : (p64)), #T " size")

ZAV_PIN(AudioFrame, channels, 0, 0);
ZAV_PIN(AudioFrame, bitRate, 4, 4);
ZAV_PIN(AudioFrame, sampleRate, 8, 8);
ZAV_PIN(AudioFrame, reserved, 12, 12);
ZAV_PIN(AudioFrame, timePosition, 16, 16);
ZAV_PIN(AudioFrame, ratePosition, 24, 24);
ZAV_PIN(AudioFrame, samplesPerChannel, 32, 32);
ZAV_PIN(AudioFrame, samples, 36, 40);
ZAV_PIN_SIZE(AudioFrame, 40, 48);

ZAV_PIN(AudioLibraryVersion, buildDate, 8, 8);
ZAV_PIN(AudioLibraryVersion, buildVariant, 12, 16);
ZAV_PIN_SIZE(AudioLibraryVersion, 16, 24);

ZAV_PIN_SIZE(AudioAbsPosition, 12, 12);
ZAV_PIN_SIZE(AudioSourceStreamEntry, 12, 12);
ZAV_PIN(AudioSourceStreamEntry, kind, 8, 8);

ZAV_PIN(AudioSourceInfo, streamType, 12, 12);
ZAV_PIN(AudioSourceInfo, entryCount, 16, 16);
ZAV_PIN(AudioSourceInfo, capacity, 20, 20);
ZAV_PIN(AudioSourceInfo, entries, 24, 24);
ZAV_PIN_SIZE(AudioSourceInfo, 28, 32);

ZAV_PIN(AudioSource, read, 4, 8);
ZAV_PIN(AudioSource, information, 8, 16);
ZAV_PIN(AudioSource, getTimePosition, 28, 56);
ZAV_PIN(AudioSource, query, 36, 72);
ZAV_PIN(AudioSource, request, 40, 80);
ZAV_PIN(AudioSource, openClose, 56, 112);
ZAV_PIN_SIZE(AudioSource, 60, 120);

ZAV_PIN(AudioStreamInfo2, layerCode, 28, 28);
ZAV_PIN(AudioStreamInfo2, privateBit, 48, 48);
ZAV_PIN_SIZE(AudioStreamInfo2, 52, 52);
ZAV_PIN(AudioStreamInfo, emphasis, 44, 44);
ZAV_PIN_SIZE(AudioStreamInfo, 52, 52);

ZAV_PIN(FrameHeader, emphasis, 11, 11);
ZAV_PIN(FrameHeader, version, 12, 12);
ZAV_PIN(FrameHeader, headerTemplate, 32, 32);
ZAV_PIN_SIZE(FrameHeader, 36, 36);

ZAV_PIN(LayerIState, samples, 512, 512);
ZAV_PIN_SIZE(LayerIState, 768, 768);
ZAV_PIN(LayerIIState, scaleIndex, 512, 512);
ZAV_PIN(LayerIIState, samples, 1280, 1280);
ZAV_PIN_SIZE(LayerIIState, 2048, 2048);

ZAV_PIN(Layer3SideInfo, scfsi, 8, 8);
ZAV_PIN(Layer3SideInfo, part23Length, 40, 40);
ZAV_PIN(Layer3SideInfo, tableSelect, 152, 152);
ZAV_PIN(Layer3SideInfo, subblockGain, 200, 200);
ZAV_PIN(Layer3SideInfo, region0Count, 248, 248);
ZAV_PIN(Layer3SideInfo, count1TableSelect, 312, 312);
ZAV_PIN(Layer3SideInfo, scalefactors, 328, 328);
ZAV_PIN_SIZE(Layer3SideInfo, 1352, 1352);

ZAV_PIN(AudioNotification, header, 4, 8);
ZAV_PIN(AudioNotification, layer3, 16, 32);
ZAV_PIN(AudioNotification, word5, 20, 40);
ZAV_PIN(AudioNotification, unused, 24, 48);
ZAV_PIN(AudioNotification, userData, 44, 68);
ZAV_PIN_SIZE(AudioNotification, 48, 72);

#undef ZAV_PIN
#undef ZAV_PIN_SIZE
#undef ZAV_STATIC_ASSERT
#endif

#endif /* ZAV_H */
