// SPDX-License-Identifier: BSD-2-Clause
// The adapter's table: each slot reaches its own member function of its own
// object, with the arguments the library passed and back with the answer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/host/audio_source_adapter.h"

namespace {

// Notes which function ran with which arguments, and answers with a number
// of its own, so that a slot wired to another function or another object,
// or an argument dropped or swapped, shows.
class RecordingSource : public zavhost::AudioSourceAdapter {
  public:
    // The bases lie further apart than the eleven slot numbers, so one answer names both object
    // and slot. With -100 and -200 the answers run from -101 to -111 and from -201 to -211.
    explicit RecordingSource(int32_t answerBase) : answerBase_(answerBase) {}
    int32_t AnswerBase() const { return answerBase_; }
    using AudioSourceAdapter::SetTimeSlots;

    // These three fields hold the latest call alone, because Note overwrites them together.
    std::string function;
    std::vector<const void*> arguments;
    std::vector<int32_t> numbers;

  private:
    // Pointers and plain numbers go into separate lists, each in the order of the slot's
    // parameters. SlotCalls must list its expectations in that same order, since the test compares
    // whole vectors. The answer is the base minus the slot's number: getAbs on a source with base
    // -100 gives -103.
    int32_t Note(const char* name, int32_t answer, std::vector<const void*> pointers,
                 std::vector<int32_t> values = {}) {
        function = name;
        arguments = std::move(pointers);
        numbers = std::move(values);
        return answerBase_ - answer;
    }
    // The address of count is noted, not the value behind it. Nothing is read or written through
    // the pointers, so a four-byte destination and a count of 0 are enough.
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
    // Rate and time getters have the same parameter types, as do the two setters. A swapped pair
    // would therefore still compile, and only the noted name and number tell them apart.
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
    // What gets noted is the address of the caller's handle cell. The cell is left as it was, so
    // opening through this source yields no handle.
    int32_t OpenClose(void** handleCell, int32_t mode) override {
        return Note("openClose", 11, {handleCell}, {mode});
    }

    int32_t answerBase_;
};

// Distinct addresses to pass as arguments.
struct Arguments {
    // It exists to give handle a non-null address that differs from the addresses of the other
    // members.
    int handleTarget = 0;
    void* handle = &handleTarget;
    char destination[4] = {};
    int32_t count = 0;
    AudioSourceInfo info{};
    AudioAbsPosition position{};
    double value = 0;
    int32_t word = 0;
};

// What a call through the table passed, and what came back.
struct Call {
    // The pointers leave out the table pointer that each slot takes first, because the member
    // functions do not receive it.
    int32_t answer;
    std::vector<const void*> pointers;
    std::vector<int32_t> numbers;
};
using SlotCall = Call (*)(const AudioSource*, Arguments&);

// In the table's order, so that the function of row i answers i + 1 below
// its source's base (RecordingSource).
const std::vector<std::pair<const char*, SlotCall>>& SlotCalls() {
    // The lambdas capture nothing, so they convert to the plain function pointer SlotCall. A new
    // row needs a matching number in RecordingSource: moving a row without changing that number
    // breaks the test's i + 1.
    static const std::vector<std::pair<const char*, SlotCall>> calls = {
        {"read",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->read(t, a.handle, a.destination, &a.count),
                     {a.handle, a.destination, &a.count},
                     {}};
         }},
        {"information",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->information(t, &a.info), {&a.info}, {}};
         }},
        {"getAbs",
         [](const AudioSource* t, Arguments& a) -> Call {
             // The three position getters get different consumed counts, -17, 4711 and 99, so a
             // constant or mixed-up value shows. The negative one also checks that the sign
             // survives.
             return {
                 t->getAbsPosition(t, a.handle, -17, &a.position), {a.handle, &a.position}, {-17}};
         }},
        {"setAbs",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->setAbsPosition(t, a.handle, &a.position), {a.handle, &a.position}, {}};
         }},
        {"getRate",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->getRatePosition(t, a.handle, 4711, &a.value), {a.handle, &a.value}, {4711}};
         }},
        {"setRate",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->setRatePosition(t, a.handle, &a.value), {a.handle, &a.value}, {}};
         }},
        {"getTime",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->getTimePosition(t, a.handle, 99, &a.value), {a.handle, &a.value}, {99}};
         }},
        {"setTime",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->setTimePosition(t, a.handle, &a.value), {a.handle, &a.value}, {}};
         }},
        {"query",
         [](const AudioSource* t, Arguments& a) -> Call {
             // Query and request pass the same two pointers, so they use different codes to keep
             // their records apart.
             return {t->query(t, a.handle, ZAV_REQUEST_SELECT_STREAM, &a.word),
                     {a.handle, &a.word},
                     {ZAV_REQUEST_SELECT_STREAM}};
         }},
        {"request",
         [](const AudioSource* t, Arguments& a) -> Call {
             return {t->request(t, a.handle, ZAV_REQUEST_BIT_RATE, &a.word),
                     {a.handle, &a.word},
                     {ZAV_REQUEST_BIT_RATE}};
         }},
        {"openClose",
         [](const AudioSource* t, Arguments& a) -> Call {
             // The address of the handle is passed here, where the other slots pass the handle
             // itself. Comparing &a.handle proves that the cell arrives and not its content.
             return {t->openClose(t, &a.handle, ZAV_SOURCE_CLOSE), {&a.handle}, {ZAV_SOURCE_CLOSE}};
         }},
    };
    return calls;
}

TEST(AudioSourceAdapter, EverySlotReachesItsOwnFunctionWithItsArguments) {
    // Two sources: each table must lead back to its own object.
    RecordingSource first(-100), second(-200);
    const std::vector<std::pair<const char*, SlotCall>>& calls = SlotCalls();
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& [function, call] = calls[i];
        // Both objects take each slot in turn. A table that led to one shared object would pass
        // for one of them and fail for the other.
        for (RecordingSource* source : {&first, &second}) {
            RecordingSource* other = source == &first ? &second : &first;
            SCOPED_TRACE(std::string(function) +
                         (source == &first ? " of the first" : " of the second"));
            // Both names are cleared because the previous turn left one behind. After the first
            // source ran "read", its name would otherwise still be there when the second is
            // called, and the check that the other source stayed untouched would fail.
            first.function.clear();
            second.function.clear();
            Arguments a;
            Call passed = call(source->Table(), a);
            // For row 2, getAbs, the expected answers are -100 - 3 = -103 from the first source
            // and -200 - 3 = -203 from the second.
            EXPECT_EQ(passed.answer, source->AnswerBase() - int32_t(i + 1));
            EXPECT_EQ(source->function, function);
            EXPECT_EQ(other->function, "");
            // Addresses are compared, not contents, so a copy of an argument passed on in its
            // place would fail too.
            EXPECT_EQ(source->arguments, passed.pointers);
            EXPECT_EQ(source->numbers, passed.numbers);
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

TEST(AudioSourceAdapter, TheTimeSlotsCanBeLeftEmptyAndFilledAgain) {
    RecordingSource source(0);
    // The table pointer is taken once and kept across both SetTimeSlots calls, so the checks also
    // require that the slots change in place, in the table a caller already holds.
    const AudioSource* t = source.Table();
    source.SetTimeSlots(false);
    EXPECT_EQ(t->getTimePosition, nullptr);
    EXPECT_EQ(t->setTimePosition, nullptr);
    EXPECT_NE(t->getRatePosition, nullptr); // the required slots stay
    EXPECT_NE(t->setRatePosition, nullptr);
    source.SetTimeSlots(true);
    // These two stop the test on failure, because the lines below call through the slots and a
    // null one would crash.
    ASSERT_NE(t->getTimePosition, nullptr);
    ASSERT_NE(t->setTimePosition, nullptr);
    double seconds = 0;
    // A null handle will do, since RecordingSource notes it without following it. The names noted
    // show that each slot got its own function back and that the two were not swapped.
    t->getTimePosition(t, nullptr, 0, &seconds);
    EXPECT_EQ(source.function, "getTime");
    t->setTimePosition(t, nullptr, &seconds);
    EXPECT_EQ(source.function, "setTime");
}

} // namespace
