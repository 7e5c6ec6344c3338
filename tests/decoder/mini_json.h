// SPDX-License-Identifier: BSD-2-Clause
// A small JSON reader for the table files beside the project: objects,
// arrays, strings (without escapes beyond \" and \\), numbers, true, false, null.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text; // strings; numbers keep their source text too
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](size_t index) const;
    size_t size() const { return kind == Array ? items.size() : members.size(); }
};

// Parses a whole document; false (and *error set) when it is not JSON.
bool ParseJson(const std::string& document, JsonValue* out, std::string* error);
