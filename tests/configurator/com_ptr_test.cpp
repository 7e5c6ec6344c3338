// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/com_ptr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts its references and never deletes itself, so that a count that
// falls below zero (one Release too many) can still be read.
class CountedObject : public IUnknown {
  public:
    // A failed query must leave null behind, so that no caller mistakes stale memory for an
    // interface.
    STDMETHODIMP QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references); }
    STDMETHODIMP_(ULONG) Release() override {
        // The holder is read before the count drops, so the record shows what code running inside
        // Release would find in it.
        if (watched != nullptr) seen_in_holder = watched->Get();
        return static_cast<ULONG>(--references);
    }

    // It starts at zero because the object itself owns nothing: only the references that holders
    // and tests take are counted, and a balanced test ends at zero again.
    int references = 0;
    // When set, Release records what this holder holds at that moment.
    const ComPtr<IUnknown>* watched = nullptr;
    IUnknown* seen_in_holder = nullptr;
};

// An out-parameter function in the way of CoCreateInstance: it hands out a
// new reference to the object.
HRESULT HandOut(CountedObject* object, void** out) {
    // The reference is taken on the caller's behalf; the holder that receives the pointer must
    // release it without adding one of its own.
    object->AddRef();
    *out = static_cast<IUnknown*>(object);
    return S_OK;
}

TEST(ComPtr, StartsEmpty) {
    ComPtr<IUnknown> empty;
    ComPtr<IUnknown> null = nullptr;
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_FALSE(empty);
    EXPECT_FALSE(null);
    empty.Reset(); // nothing to release, and no fault
    EXPECT_EQ(empty.Detach(), nullptr);
}

TEST(ComPtr, SharingAPointerTakesAReferenceThatDestructionGivesBack) {
    // Declared ahead of any holder, so that it outlives them: their destructors still call Release
    // on it.
    CountedObject object;
    {
        ComPtr<IUnknown> held(&object);
        EXPECT_EQ(object.references, 1);
        EXPECT_TRUE(held);
        EXPECT_EQ(held.Get(), &object);
        EXPECT_EQ(held.operator->(), &object);
    }
    EXPECT_EQ(object.references, 0);
}

TEST(ComPtr, ACopyHoldsAReferenceOfItsOwn) {
    CountedObject object;
    {
        ComPtr<IUnknown> first(&object);
        {
            ComPtr<IUnknown> second(first);
            EXPECT_EQ(object.references, 2);
            ComPtr<IUnknown> third;
            // The target is empty, so the assignment only adds: 2 becomes 3. When the inner block
            // ends, both holders give theirs back and 1 is left.
            third = second;
            EXPECT_EQ(object.references, 3);
            EXPECT_EQ(third.Get(), &object);
        }
        EXPECT_EQ(object.references, 1);
    }
    EXPECT_EQ(object.references, 0);
}

TEST(ComPtr, AMoveHandsTheReferenceOn) {
    CountedObject object;
    ComPtr<IUnknown> first(&object);
    // The source must end up empty. If both kept the pointer, both would release it and the single
    // reference would be counted down to -1.
    ComPtr<IUnknown> second(std::move(first));
    EXPECT_EQ(object.references, 1);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), &object);
    ComPtr<IUnknown> third;
    third = std::move(second);
    EXPECT_EQ(object.references, 1);
    EXPECT_EQ(second.Get(), nullptr);
    third.Reset();
    EXPECT_EQ(object.references, 0);
}

TEST(ComPtr, AssignmentReleasesWhatWasHeld) {
    CountedObject old, replacement;
    ComPtr<IUnknown> held(&old);
    ComPtr<IUnknown> other(&replacement);
    held = other;
    EXPECT_EQ(old.references, 0);
    EXPECT_EQ(replacement.references, 2);
    // The temporary takes old from 0 to 1 and passes that on; held drops its share of replacement,
    // 2 to 1, and other keeps the last.
    held = ComPtr<IUnknown>(&old);
    EXPECT_EQ(old.references, 1);
    EXPECT_EQ(replacement.references, 1);
    held = nullptr;
    EXPECT_EQ(old.references, 0);
    EXPECT_FALSE(held);
}

TEST(ComPtr, AssigningAPointerToItselfKeepsItsReference) {
    CountedObject object;
    ComPtr<IUnknown> held(&object);
    ComPtr<IUnknown>& same = held;
    held = same;
    EXPECT_EQ(object.references, 1);
    // A move that emptied its source after taking the pointer would leave held empty here, since
    // source and target are the same holder.
    held = std::move(same);
    EXPECT_EQ(object.references, 1);
    EXPECT_EQ(held.Get(), &object);
}

TEST(ComPtr, AttachAdoptsAndDetachHandsOverWithoutCounting) {
    CountedObject first, second;
    first.references = 1; // a reference that the caller owns
    ComPtr<IUnknown> held;
    // Unlike the constructor from a pointer, this adds no reference: the count stays at the
    // caller's 1.
    held.Attach(&first);
    EXPECT_EQ(first.references, 1);
    second.references = 1;
    held.Attach(&second); // the adopted first reference is given back
    EXPECT_EQ(first.references, 0);
    IUnknown* handed = held.Detach();
    EXPECT_EQ(handed, &second);
    EXPECT_EQ(second.references, 1);
    EXPECT_FALSE(held);
}

TEST(ComPtr, ResetReleasesOnceAndHoldsNothingWhileTheObjectIsReleased) {
    CountedObject object;
    ComPtr<IUnknown> held(&object);
    object.watched = &held;
    // Seeded with a pointer that is not null, so that finding null afterwards proves both that
    // Release ran and that the holder was already empty.
    object.seen_in_holder = &object;
    held.Reset();
    EXPECT_EQ(object.references, 0);
    EXPECT_EQ(object.seen_in_holder, nullptr);
    held.Reset();
    EXPECT_EQ(object.references, 0);
}

TEST(ComPtr, AnOutParameterReleasesWhatWasHeldBeforeTheNewReference) {
    CountedObject earlier, later;
    ComPtr<IUnknown> held(&earlier);
    // The holder lets go of earlier while the argument is evaluated, before HandOut runs; HandOut
    // then writes straight into the emptied holder.
    ASSERT_EQ(HandOut(&later, held.ReleaseAndGetVoidAddressOf()), S_OK);
    EXPECT_EQ(earlier.references, 0);
    EXPECT_EQ(later.references, 1); // the one handed out, adopted
    EXPECT_EQ(held.Get(), &later);

    IUnknown** place = held.ReleaseAndGetAddressOf();
    EXPECT_EQ(later.references, 0);
    EXPECT_EQ(*place, nullptr);
    *place = &earlier;
    // Writing through the raw address counts nothing, so the reference is set by hand; without it
    // the Reset below would reach -1.
    earlier.references = 1;
    held.Reset();
    EXPECT_EQ(earlier.references, 0);
}

} // namespace
