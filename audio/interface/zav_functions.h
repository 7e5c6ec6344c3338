/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * The library's exported functions, one entry each:
 *
 *   ZAV_FUNCTION(name, (parameters), bytes, check, type, (codes))
 *
 *   name        the exported name, the same in every build and on every
 *               platform (the DLLs export it undecorated).
 *   parameters  the parameter list; every function returns an int32_t status
 *               code (ZAV_STATUS_*) and uses the platform's standard calling
 *               convention (ZAV_CALL).
 *   bytes       the bytes of the arguments on 32-bit x86, the number in the
 *               function's stdcall decoration (zavCreateAudioStream@8), which
 *               the import libraries carry.
 *   check       what the function asks of its stream handle before anything
 *               else, and answers at once when the handle fails:
 *                 none   the function takes no stream;
 *                 plain  a live stream: null gives -7, anything that is not a
 *                        stream from zavCreateAudioStream (or one destroyed)
 *                        gives -15; callable from inside the source's slots
 *                        and the user callback;
 *                 idle   the same, and -16 while a decode or a source slot
 *                        or the user callback runs on the stream.
 *   type        type1: -1 at once for a stream whose source did not report
 *               stream type 1; any: the stream type is not looked at.
 *   codes       the codes the function returns as they are, whether it made
 *               them or the host's source answered with them; any other code
 *               becomes -1 (ZAV_STATUS_FAILED), which every function can
 *               return.
 *
 * zav.h declares the functions from this list. A host that loads the library
 * at run time can walk it for its own table of function pointers:
 *
 *   #define ZAV_FUNCTION(name, parameters, bytes, check, type, codes) \
 *       { #name, (void**)&functions.name },
 *   #include <zav/zav_functions.h>
 *   #undef ZAV_FUNCTION
 *
 * The library's export tables (the DLLs' module-definition files, the shared
 * objects' version script) are made from this list when it is built.
 */
#ifndef ZAV_FUNCTION
#error "zav_functions.h is a list: define ZAV_FUNCTION(name, ...) before including it"
#endif

/* clang-format off */

/* Lifecycle. */

/* Makes a stream that reads through the host's source and hands it out in
 * *out, null on failure. A null argument gives -7; the source's first
 * information answer, when it is neither 0 nor -1009, comes back as it is. */
ZAV_FUNCTION(zavCreateAudioStream, (AudioStream** out, const AudioSource* source), 8, none, any,
             (ZAV_STATUS_OK, ZAV_STATUS_OUT_OF_MEMORY, ZAV_STATUS_NOT_SUPPORTED,
              ZAV_STATUS_CREATE_REFUSED, ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_NOT_READY))

/* Closes the source's connection if the stream holds one and frees the
 * stream and everything it owns. */
ZAV_FUNCTION(zavDestroyAudioStream, (AudioStream* stream), 4, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

/* Reacquires the source's connection (open request) unless the stream holds
 * it, then refreshes the positions; the result is the source's answer. */
ZAV_FUNCTION(zavConnectAudioStream, (AudioStream* stream), 4, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY, ZAV_STATUS_CONNECT_REFUSED))

/* Releases the source's connection (close request) if the stream holds it.
 * The decoder keeps its state: after a reconnect, decoding goes on from the
 * bytes already buffered. */
ZAV_FUNCTION(zavDisconnectAudioStream, (AudioStream* stream), 4, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

/* Decodes the next frame and hands out in *out the stream's own AudioFrame,
 * valid until the next call on the stream (null on failure). -20: the
 * source delivered no more bytes, and a later call goes on if it delivers
 * more; -14: the frame found is refused. */
ZAV_FUNCTION(zavGetNextAudioFrame, (AudioStream* stream, AudioFrame** out), 8, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_UNSUPPORTED_STREAM,
              ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY, ZAV_STATUS_END_OF_STREAM))

/* Information and selection. */

/* Describes the last frame header parsed: all zero before the first, -14 for
 * a reserved version or layer. */
ZAV_FUNCTION(zavGetAudioStreamInfo, (AudioStream* stream, AudioStreamInfo* out), 8, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_UNSUPPORTED_STREAM,
              ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY))

/* The same in the second record layout. */
ZAV_FUNCTION(zavGetAudioStreamInfo2, (AudioStream* stream, AudioStreamInfo2* out), 8, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_UNSUPPORTED_STREAM,
              ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY))

/* Asks the source's information slot with the host's record. */
ZAV_FUNCTION(zavTestAudioStream, (AudioStream* stream, AudioSourceInfo* record), 8, plain, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY, ZAV_STATUS_INFO_INCOMPLETE))

/* Asks the source to feed the audio stream with this identifier (445 or
 * 448..479, anything else gives -7); when it accepts, the decoder starts
 * afresh. */
ZAV_FUNCTION(zavSetActiveAudioLayer, (AudioStream* stream, int32_t identifier), 8, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY, ZAV_STATUS_NOT_READY))

/* The identifier of the audio stream the source says it feeds. */
ZAV_FUNCTION(zavGetActiveAudioLayer, (AudioStream* stream, int32_t* out), 8, plain, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

/* Positioning. The sets move the source; when it accepts, the decoder starts
 * afresh from the new place. The gets ask the source where the decoder
 * stands. The time functions give -3 when the source has no time slots. */

ZAV_FUNCTION(zavSetRateAudioPosition, (AudioStream* stream, double position), 12, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_NOT_SUPPORTED, ZAV_STATUS_INVALID_ARGUMENT,
              ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY,
              ZAV_STATUS_SET_POSITION_REFUSED))

/* Seconds; the source learns the bit rate first (request 12). */
ZAV_FUNCTION(zavSetTimeAudioPosition, (AudioStream* stream, double seconds), 12, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_NOT_SUPPORTED, ZAV_STATUS_INVALID_ARGUMENT,
              ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY,
              ZAV_STATUS_SET_POSITION_REFUSED))

ZAV_FUNCTION(zavSetAbsAudioPosition, (AudioStream* stream, AudioAbsPosition position),
             16, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_NOT_SUPPORTED, ZAV_STATUS_INVALID_ARGUMENT,
              ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY,
              ZAV_STATUS_SET_POSITION_REFUSED))

ZAV_FUNCTION(zavGetRateAudioPosition, (AudioStream* stream, double* out), 8, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_NOT_SUPPORTED, ZAV_STATUS_INVALID_ARGUMENT,
              ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY,
              ZAV_STATUS_POSITION_UNAVAILABLE))

/* Seconds; the source learns the bit rate first (request 12). */
ZAV_FUNCTION(zavGetTimeAudioPosition, (AudioStream* stream, double* out), 8, plain, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_NOT_SUPPORTED, ZAV_STATUS_INVALID_ARGUMENT,
              ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY,
              ZAV_STATUS_POSITION_UNAVAILABLE))

ZAV_FUNCTION(zavGetAbsAudioPosition, (AudioStream* stream, AudioAbsPosition* out), 8, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_UNSUPPORTED_STREAM,
              ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY, ZAV_STATUS_POSITION_UNAVAILABLE))

/* Frames and rate conversion. */

/* A frame record of the host's own, with room for ZAV_FRAME_CAPACITY
 * samples; null in *out on failure. */
ZAV_FUNCTION(zavCreateAudioFrame, (AudioFrame** out), 4, none, any,
             (ZAV_STATUS_OK, ZAV_STATUS_OUT_OF_MEMORY, ZAV_STATUS_INVALID_ARGUMENT))

/* Copies a block into a record that keeps its own buffer; -7, and nothing
 * written, for a record whose counts no buffer can hold. */
ZAV_FUNCTION(zavCopyAudioFrame, (const AudioFrame* from, AudioFrame* to), 8, none, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT))

/* Frees a record made by zavCreateAudioFrame, never the stream's own. */
ZAV_FUNCTION(zavDestroyAudioFrame, (AudioFrame* frame), 4, none, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT))

/* Sets the target rate of the conversion, 1..48000 Hz. */
ZAV_FUNCTION(zavInitAudioFrameConversion, (AudioStream* stream, int32_t rate), 8, idle, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

/* Converts the stream's last block in place to the target rate; frame is the
 * record zavGetNextAudioFrame handed out. -19 before the first decode or
 * before a target rate is set. */
ZAV_FUNCTION(zavConvertAudioFrame, (AudioStream* stream, AudioFrame* frame), 8, idle, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY, ZAV_STATUS_NOT_READY))

/* Sound-processing settings and the user callback. */

/* Installs the callback (null removes it), called once per accepted header
 * and once per finished decode with userData in the record. */
ZAV_FUNCTION(zavSetUserAudioCallback,
             (AudioStream* stream, AudioUserCallback fn, int32_t userData), 12, idle, type1,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_UNSUPPORTED_STREAM,
              ZAV_STATUS_INVALID_HANDLE, ZAV_STATUS_BUSY))

/* Dynamic range compression, 0..2: kept and reported, decoding does not use it. */
ZAV_FUNCTION(zavSetAudioSP_DynRangeCompression, (AudioStream* stream, int32_t value), 8, idle, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

ZAV_FUNCTION(zavGetAudioSP_DynRangeCompression, (AudioStream* stream, int32_t* out), 8, plain, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE))

/* The sound-processing system, 1, 2, 3 or 5: kept and reported, decoding
 * does not use it. */
ZAV_FUNCTION(zavSetAudioSP_System, (AudioStream* stream, int32_t value), 8, idle, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

ZAV_FUNCTION(zavGetAudioSP_System, (AudioStream* stream, int32_t* out), 8, plain, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_INVALID_HANDLE))

/* Pseudo-surround, not implemented: the set answers -8 for 0 (off) and 1 (on)
 * and -7 for any other value, the get answers -8 and leaves *out as it was. */
ZAV_FUNCTION(zavSetAudioSP_PseudoSurround, (AudioStream* stream, int32_t value), 8, idle, any,
             (ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_NOT_IMPLEMENTED, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

ZAV_FUNCTION(zavGetAudioSP_PseudoSurround, (AudioStream* stream, int32_t* out), 8, plain, any,
             (ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_NOT_IMPLEMENTED, ZAV_STATUS_INVALID_HANDLE))

/* Surround type, not implemented: the set answers -8 whatever the value, the
 * get answers -8 and leaves *out as it was. */
ZAV_FUNCTION(zavSetAudioSP_SurroundType, (AudioStream* stream, int32_t value), 8, idle, any,
             (ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_NOT_IMPLEMENTED, ZAV_STATUS_INVALID_HANDLE,
              ZAV_STATUS_BUSY))

ZAV_FUNCTION(zavGetAudioSP_SurroundType, (AudioStream* stream, int32_t* out), 8, plain, any,
             (ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_NOT_IMPLEMENTED, ZAV_STATUS_INVALID_HANDLE))

/* Version. */

/* The address of the library's static version record. */
ZAV_FUNCTION(zavGetAudioLibraryVersion, (const AudioLibraryVersion** out), 4, none, any,
             (ZAV_STATUS_OK, ZAV_STATUS_INVALID_ARGUMENT))

/* clang-format on */
