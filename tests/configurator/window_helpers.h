// SPDX-License-Identifier: BSD-2-Clause
// Small window facts the dialog tests look at.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>
#include <string>

inline bool HasVisibleStyle(HWND window) {
    return window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A child window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline SIZE ClientSize(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    return SIZE{rect.right, rect.bottom};
}

// Resizes a top-level window so that its client area gets this size.
inline void SetClientSize(HWND window, int width, int height) {
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int extraWidth = (outer.right - outer.left) - client.right;
    const int extraHeight = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + extraWidth, height + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

inline std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Runs steps one by one from inside whatever message loop is running, each
// once the messages before it have been handled (timer messages come only
// when nothing else is waiting).
class ModalSteps {
  public:
    explicit ModalSteps(std::function<void()> first) { Then(std::move(first)); }
    ~ModalSteps() {
        if (timer_ != 0) KillTimer(nullptr, timer_);
        Current() = nullptr;
    }
    ModalSteps& Then(std::function<void()> step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    void Start() {
        Current() = this;
        timer_ = SetTimer(nullptr, 0, 20, &ModalSteps::Tick);
    }
    size_t Run() const { return run_; }

  private:
    static ModalSteps*& Current() {
        static ModalSteps* current = nullptr;
        return current;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalSteps* self = Current();
        if (self == nullptr || self->run_ >= self->steps_.size()) return;
        self->steps_[self->run_++]();
        if (self->run_ >= self->steps_.size() && self->timer_ != 0) {
            KillTimer(nullptr, self->timer_);
            self->timer_ = 0;
        }
    }
    std::vector<std::function<void()>> steps_;
    size_t run_ = 0;
    UINT_PTR timer_ = 0;
};
