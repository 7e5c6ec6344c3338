// SPDX-License-Identifier: BSD-2-Clause
// Real DirectShow graphs under Wine for the decoder filter's tests: File
// Source (Async) -> [MPEG-1 Splitter] -> the decoder -> Sample Grabber ->
// Null Renderer, run to EC_COMPLETE. The grabber's sample callback keeps
// the PCM and every sample's times and media type.
#pragma once

#include "configurator/framework/com_ptr.h"

#include <dshow.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velm_test {

enum class Route { kPush, kPull }; // through the splitter, or from the file source

struct GrabbedSample {
    REFERENCE_TIME start = 0, stop = 0;
    bool hasTime = false;
    LONGLONG mediaStart = 0, mediaStop = 0;
    bool hasMediaTime = false;
    bool discontinuity = false;
    size_t bytes = 0;
    bool newType = false;       // the sample carried a media type
    int rate = 0, channels = 0; // of the type in force for it
};

struct GraphRun {
    HRESULT built = E_FAIL;     // building the graph (connections)
    HRESULT completed = E_FAIL; // S_OK: EC_COMPLETE within the time
    long event = 0;             // the event that ended the wait
    std::vector<int16_t> pcm;   // interleaved 16-bit
    std::vector<GrabbedSample> samples;
    int rate = 0, channels = 0; // of the connection
    std::string failure;        // what went wrong, for the test's message
};

struct GraphOptions {
    Route route = Route::kPull;
    // Before running: SetPositions to this many 100 ns units (pull: our
    // own seeking; push: the splitter's, through our output pin).
    std::optional<LONGLONG> seekTo;
    DWORD timeoutMs = 60000;
};

// The decoder filter, made from the module at this path (not registered).
HRESULT CreateDecoder(const std::string& modulePath, IBaseFilter** filter);

// Builds and runs the graph for file; the decoder is given.
GraphRun RunGraph(IBaseFilter* decoder, const std::string& file, const GraphOptions& options);

// The first output pin of a filter with this direction (or null), and the
// result of connecting two pins directly.
ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION direction, int index = 0);

// A path that Windows calls take: Unix paths become Z: paths.
std::string WindowsPath(const std::string& path);
std::wstring Wide(const std::string& text);

} // namespace velm_test
