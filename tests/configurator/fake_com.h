// SPDX-License-Identifier: BSD-2-Clause
// What the fake COM objects of the window tests share: reference counting
// that tells when objects are leaked or over-released, an ordered log of
// the calls they receive, and class identifiers for fake classes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class FakeComObject {
  public:
    // Fake objects alive right now, of every kind.
    static int LiveObjects();

  protected:
    FakeComObject();
    virtual ~FakeComObject();
    ULONG AddRefImpl();
    ULONG ReleaseImpl();

  private:
    LONG references_ = 1; // the creator's reference
};

// Calls received by fake objects, each as "object.Method" or
// "object.Method(argument)", in the order they came.
std::vector<std::string>& ComEvents();
void RecordEvent(const std::string& event);
// The events that start with prefix, in order.
std::vector<std::string> EventsOf(const std::string& prefix);
size_t CountEvent(const std::string& event);

// A class identifier of the tests' own, different for every n.
CLSID TestClassId(int n);

// Runs every message that is waiting, the way the framework's modal loop does.
void PumpMessages();
