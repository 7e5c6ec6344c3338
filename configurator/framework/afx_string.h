// SPDX-License-Identifier: BSD-2-Clause
// CString: the framework's 8-bit text value. The configurator is an ANSI
// program, so this is a thin owner of a std::string with the few operations
// the dialogs use.
#pragma once

#include <string>

class CString {
  public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}
    CString(const std::string& text) : text_(text) {}

    CString& operator=(const char* text) {
        text_ = text ? text : "";
        return *this;
    }

    operator const char*() const { return text_.c_str(); }
    const char* GetString() const { return text_.c_str(); }
    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }

    // printf-style formatting; the result replaces the present text.
    void Format(const char* format, ...);

    bool operator==(const char* other) const { return text_ == (other ? other : ""); }
    bool operator!=(const char* other) const { return !(*this == other); }

  private:
    std::string text_;
};
