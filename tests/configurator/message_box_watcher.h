// SPDX-License-Identifier: BSD-2-Clause
// Watches the message boxes that the test thread opens, records what they
// said, and closes each with its OK button as soon as it is up, so that a
// test can go through code that asks the user something.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ShownMessageBox {
    std::string text;
    std::string caption;
    bool has_icon;
    HWND owner;
};

class MessageBoxWatcher {
  public:
    MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;
    ~MessageBoxWatcher();

    const std::vector<ShownMessageBox>& Shown() const { return shown_; }
    std::vector<std::string> Texts() const;
    void Clear() { shown_.clear(); }

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    std::vector<ShownMessageBox> shown_;
};
