// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/mini_json.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

// Reads JSON text by recursive descent into a tree of values, with one offset moving forward
// through the document. Errors are thrown from any depth and turned into a false result at the
// entry point. Lookups that find nothing return this shared Null value, which has no members or
// items, so chained lookups on absent paths stay valid.
const JsonValue kMissing;

struct Parser {
    const std::string& s;
    size_t i = 0;

    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) i++;
    }
    [[noreturn]] void Fail(const char* what) {
        throw std::runtime_error(std::string(what) + " at offset " + std::to_string(i));
    }
    void Expect(char c) {
        Space();
        if (i >= s.size() || s[i] != c) Fail("unexpected character");
        i++;
    }
    // A backslash is dropped and the character after it kept as it is, so an escaped quote does
    // not end the string.
    std::string Text() {
        Expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) i++;
            out += s[i++];
        }
        if (i >= s.size()) Fail("unterminated string");
        i++;
        return out;
    }
    JsonValue Value() {
        Space();
        if (i >= s.size()) Fail("unexpected end");
        JsonValue v;
        char c = s[i];
        if (c == '{') {
            v.kind = JsonValue::Object;
            i++;
            Space();
            // At the end of the text s[i] reads as the terminating null character, so a truncated
            // object matches neither test and fails in Text or Expect.
            if (s[i] == '}') return i++, v;
            for (;;) {
                std::string key = Text();
                Expect(':');
                // A repeated key overwrites the earlier value. After a comma the loop needs
                // another key, so a trailing comma fails.
                v.members[key] = Value();
                Space();
                if (s[i] == ',') {
                    i++;
                    continue;
                }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Array;
            i++;
            Space();
            if (s[i] == ']') return i++, v;
            for (;;) {
                v.items.push_back(Value());
                Space();
                if (s[i] == ',') {
                    i++;
                    continue;
                }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = JsonValue::String;
            v.text = Text();
            return v;
        }
        // compare clamps its length to the text that remains, so a short tail simply does not
        // match.
        if (s.compare(i, 4, "true") == 0) {
            v.kind = JsonValue::Bool;
            v.boolean = true;
            i += 4;
            return v;
        }
        if (s.compare(i, 5, "false") == 0) {
            v.kind = JsonValue::Bool;
            i += 5;
            return v;
        }
        // v is already Null by default, so only the offset moves.
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            return v;
        }
        size_t start = i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
            i++;
        // Without this check a stray character would give an empty number and leave the offset
        // where it was.
        if (start == i) Fail("not a value");
        v.kind = JsonValue::Number;
        v.text = s.substr(start, i - start);
        v.number = std::strtod(v.text.c_str(), nullptr);
        return v;
    }
};

} // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
    auto it = members.find(key);
    return it == members.end() ? kMissing : it->second;
}

const JsonValue& JsonValue::operator[](size_t index) const {
    return index < items.size() ? items[index] : kMissing;
}

bool ParseJson(const std::string& document, JsonValue* out, std::string* error) {
    Parser p{document};
    try {
        *out = p.Value();
        p.Space();
        // Value stops after one complete value, so "1 2" is rejected here. By then *out has been
        // assigned, so it can change even when the result is false.
        if (p.i != document.size()) p.Fail("trailing characters");
        return true;
    } catch (const std::runtime_error& e) {
        if (error) *error = e.what();
        return false;
    }
}
