// SPDX-License-Identifier: BSD-2-Clause
// The adapter's table: each slot reaches its own member function of its own
// object, with the arguments the library passed and back with the answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/source_adapter/audio_source_adapter.h"

namespace {

// Notes which function ran with which arguments, and answers with a number
// of its own, so that a slot wired to another function or another object,
// or an argument dropped or swapped, shows.
class RecordingSource : public zavhost::AudioSourceAdapter {
  public:
    explicit RecordingSource(int32_t answerBase) : answerBase_(answerBase) {}

    std::string function;
    std::vector<const void*> arguments;
    std::vector<int32_t> numbers;

  private:
    int32_t Note(const char* name, int32_t answer, std::vector<const void*> pointers,
                 std::vector<int32_t> values = {}) {
        function = name;
        arguments = std::move(pointers);
        numbers = std::move(values);
        return answerBase_ - answer;
    }
    int32_t Read(void* handle, void* destination, int32_t* count) override {
        return Note("read", 1, {handle, destination, count});
    }
    int32_t Information(AudioSourceInfo* info) override { return Note("information", 2, {info}); }
    int32_t GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) override {
        return Note("getAbs", 3, {handle, out}, {consumed});
    }
    int32_t SetAbsPosition(void* handle, const AudioAbsPosition* position) override {
        return Note("setAbs", 4, {handle, position});
    }
    int32_t GetRatePosition(void* handle, int32_t consumed, double* out) override {
        return Note("getRate", 5, {handle, out}, {consumed});
    }
    int32_t SetRatePosition(void* handle, const double* position) override {
        return Note("setRate", 6, {handle, position});
    }
    int32_t GetTimePosition(void* handle, int32_t consumed, double* out) override {
        return Note("getTime", 7, {handle, out}, {consumed});
    }
    int32_t SetTimePosition(void* handle, const double* seconds) override {
        return Note("setTime", 8, {handle, seconds});
    }
    int32_t Query(void* handle, int32_t code, void* value) override {
        return Note("query", 9, {handle, value}, {code});
    }
    int32_t Request(void* handle, int32_t code, void* value) override {
        return Note("request", 10, {handle, value}, {code});
    }
    int32_t OpenClose(void** handleCell, int32_t mode) override {
        return Note("openClose", 11, {handleCell}, {mode});
    }

    int32_t answerBase_;
};

// Distinct addresses to pass as arguments.
struct Arguments {
    int handleTarget = 0;
    void* handle = &handleTarget;
    char destination[4] = {};
    int32_t count = 0;
    AudioSourceInfo info{};
    AudioAbsPosition position{};
    double value = 0;
    int32_t word = 0;
};

struct SlotCase {
    const char* function;
    int32_t answer; // the number the function answers with, below the base
    std::function<int32_t(const AudioSource*, Arguments&)> call;
    std::function<std::vector<const void*>(Arguments&)> pointers;
    std::vector<int32_t> numbers;
};

const std::vector<SlotCase>& SlotCases() {
    static const std::vector<SlotCase> cases = {
        {"read",
         1,
         [](const AudioSource* t, Arguments& a) {
             return t->read(t, a.handle, a.destination, &a.count);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, a.destination, &a.count};
         },
         {}},
        {"information",
         2,
         [](const AudioSource* t, Arguments& a) { return t->information(t, &a.info); },
         [](Arguments& a) { return std::vector<const void*>{&a.info}; },
         {}},
        {"getAbs",
         3,
         [](const AudioSource* t, Arguments& a) {
             return t->getAbsPosition(t, a.handle, -17, &a.position);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.position};
         },
         {-17}},
        {"setAbs",
         4,
         [](const AudioSource* t, Arguments& a) {
             return t->setAbsPosition(t, a.handle, &a.position);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.position};
         },
         {}},
        {"getRate",
         5,
         [](const AudioSource* t, Arguments& a) {
             return t->getRatePosition(t, a.handle, 4711, &a.value);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.value};
         },
         {4711}},
        {"setRate",
         6,
         [](const AudioSource* t, Arguments& a) {
             return t->setRatePosition(t, a.handle, &a.value);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.value};
         },
         {}},
        {"getTime",
         7,
         [](const AudioSource* t, Arguments& a) {
             return t->getTimePosition(t, a.handle, 99, &a.value);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.value};
         },
         {99}},
        {"setTime",
         8,
         [](const AudioSource* t, Arguments& a) {
             return t->setTimePosition(t, a.handle, &a.value);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.value};
         },
         {}},
        {"query",
         9,
         [](const AudioSource* t, Arguments& a) {
             return t->query(t, a.handle, ZAV_REQUEST_SELECT_STREAM, &a.word);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.word};
         },
         {ZAV_REQUEST_SELECT_STREAM}},
        {"request",
         10,
         [](const AudioSource* t, Arguments& a) {
             return t->request(t, a.handle, ZAV_REQUEST_BIT_RATE, &a.word);
         },
         [](Arguments& a) {
             return std::vector<const void*>{a.handle, &a.word};
         },
         {ZAV_REQUEST_BIT_RATE}},
        {"openClose",
         11,
         [](const AudioSource* t, Arguments& a) {
             return t->openClose(t, &a.handle, ZAV_SOURCE_CLOSE);
         },
         [](Arguments& a) { return std::vector<const void*>{&a.handle}; },
         {ZAV_SOURCE_CLOSE}},
    };
    return cases;
}

TEST(AudioSourceAdapter, EverySlotReachesItsOwnFunctionWithItsArguments) {
    // Two sources: each table must lead back to its own object.
    RecordingSource first(-100), second(-200);
    for (const SlotCase& c : SlotCases()) {
        for (RecordingSource* source : {&first, &second}) {
            SCOPED_TRACE(std::string(c.function) +
                         (source == &first ? " of the first" : " of the second"));
            first.function.clear();
            second.function.clear();
            Arguments a;
            int32_t base = source == &first ? -100 : -200;
            EXPECT_EQ(c.call(source->Table(), a), base - c.answer);
            EXPECT_EQ(source->function, c.function);
            EXPECT_EQ((source == &first ? second : first).function, "");
            EXPECT_EQ(source->arguments, c.pointers(a));
            EXPECT_EQ(source->numbers, c.numbers);
        }
    }
}

TEST(AudioSourceAdapter, SlotsTheLibraryNeverCallsStayEmpty) {
    RecordingSource source(0);
    const AudioSource* t = source.Table();
    EXPECT_EQ(t->slot0, nullptr);
    EXPECT_EQ(t->slot11, nullptr);
    EXPECT_EQ(t->slot12, nullptr);
    EXPECT_EQ(t->slot13, nullptr);
}

} // namespace
