// SPDX-License-Identifier: BSD-2-Clause
// A renderer of the tests' own for PCM whose format changes mid-stream. It
// takes no sample that carries a new type (QueryAccept refuses any format
// but the connection's); what it does with a new connection type while the
// graph runs (ReceiveConnection on the connected pin) is up to the test:
// take it or refuse it. It records what it receives into a GraphRun, and
// where a change of the connection came.
#pragma once

#include "tests/filters/filter_graph.h"

namespace velm_test {

enum class ChangeSinkMode { kReconnects, kRefuses };

// The filter; its reconnections are counted in run.reconnections, each at
// the index of the next sample in run.samples.
ComPtr<IBaseFilter> CreateChangeSink(ChangeSinkMode mode, GraphRun& run);

} // namespace velm_test
