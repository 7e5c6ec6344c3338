// SPDX-License-Identifier: BSD-2-Clause
// ComPtr: owns one reference to a COM interface and releases it when it lets
// go, so that every way out of a function gives back what it obtained, in
// the reverse order of the pointers' declarations.
//
// A copy takes a reference of its own (AddRef), a move hands the reference
// on; Reset, assignment and destruction release what was held. Attach and
// Detach move a reference in from or out to plain pointers without counting.
// An out-parameter (CoCreateInstance, QueryInterface, IEnumMoniker::Next)
// is given ReleaseAndGetAddressOf, which first releases what was held, so
// that a reused pointer never leaks its earlier object.
#pragma once

#include <unknwn.h>

#include <cstddef>

template <class Interface> class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Shares a pointer that someone else holds: takes a reference of its own.
    explicit ComPtr(Interface* shared) : pointer_(shared) { AddRefHeld(); }
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) { AddRefHeld(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(other.Detach()) {}
    ~ComPtr() { Reset(); }

    // Through a temporary, so that assigning a pointer to itself keeps it.
    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(static_cast<ComPtr&&>(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Takes over a reference that the caller owns, without AddRef, and
    // releases the one held before.
    void Attach(Interface* owned) {
        Interface* previous = pointer_;
        pointer_ = owned;
        if (previous != nullptr) previous->Release();
    }
    // Hands the reference to the caller, without Release.
    Interface* Detach() {
        Interface* held = pointer_;
        pointer_ = nullptr;
        return held;
    }
    // Releases the reference; the pointer is null before the object hears of
    // it, so that a Release that comes back here finds nothing to release.
    void Reset() { Attach(nullptr); }

    // For an out-parameter: releases what is held and gives the place that
    // receives the new reference.
    Interface** ReleaseAndGetAddressOf() {
        Reset();
        return &pointer_;
    }
    // The same for the void** out-parameters of CoCreateInstance and
    // QueryInterface.
    void** ReleaseAndGetVoidAddressOf() {
        return reinterpret_cast<void**>(ReleaseAndGetAddressOf());
    }

    Interface* Get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    void Swap(ComPtr& other) noexcept {
        Interface* mine = pointer_;
        pointer_ = other.pointer_;
        other.pointer_ = mine;
    }

  private:
    void AddRefHeld() {
        if (pointer_ != nullptr) pointer_->AddRef();
    }

    Interface* pointer_ = nullptr;
};
