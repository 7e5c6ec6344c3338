// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/fake_com.h"

#include "configurator/framework/wnd.h"

#include <algorithm>

namespace {
// Counts the fake objects alive in the process and keeps one shared log of the calls they record,
// so that a test can compare both with what it expects. A fake enters the count in its constructor
// and leaves it in its destructor, which ReleaseImpl runs when the last reference goes.
// PumpMessages lets a test work off the messages still waiting before it looks at either.
int g_liveObjects = 0;
}

int FakeComObject::LiveObjects() {
    return g_liveObjects;
}

FakeComObject::FakeComObject() {
    ++g_liveObjects;
}

FakeComObject::~FakeComObject() {
    --g_liveObjects;
}

ULONG FakeComObject::AddRefImpl() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG FakeComObject::ReleaseImpl() {
    const LONG count = InterlockedDecrement(&references_);
    if (count == 0) delete this;
    // count is a local copy, so it can still be returned after the object has deleted itself.
    return static_cast<ULONG>(count);
}

std::vector<std::string>& ComEvents() {
    static std::vector<std::string> events;
    return events;
}

void RecordEvent(const std::string& event) {
    ComEvents().push_back(event);
}

std::vector<std::string> EventsOf(const std::string& prefix) {
    std::vector<std::string> matching;
    for (const std::string& event : ComEvents())
        if (event.compare(0, prefix.size(), prefix) == 0) matching.push_back(event);
    return matching;
}

size_t CountEvent(const std::string& event) {
    return static_cast<size_t>(std::count(ComEvents().begin(), ComEvents().end(), event));
}

CLSID TestClassId(int n) {
    // Only the first field depends on n: n = 0x100 gives 0x5e1f0100.
    CLSID id = {0x5e1f0000u + static_cast<unsigned>(n),
                0x7a11,
                0x4c3d,
                {0x9e, 0x21, 0x60, 0x0d, 0x15, 0xea, 0x5e, 0x01}};
    return id;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!AfxWalkPreTranslateTree(nullptr, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
