#pragma once
// A small JSON writer for the driver's answers: one object per line, UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace bvdrive {

std::string JsonQuote(std::string_view text);

// Builds one JSON object field by field; values that are already JSON go through Raw.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
    JsonObject& Add(std::string_view key, const std::string& text) { return Add(key, std::string_view(text)); }
    JsonObject& Add(std::string_view key, bool value);
    JsonObject& Add(std::string_view key, int64_t value);
    JsonObject& Add(std::string_view key, int value) { return Add(key, static_cast<int64_t>(value)); }
    JsonObject& Add(std::string_view key, unsigned value) { return Add(key, static_cast<int64_t>(value)); }
    JsonObject& Add(std::string_view key, long value) { return Add(key, static_cast<int64_t>(value)); }
    JsonObject& Add(std::string_view key, unsigned long value) { return Add(key, static_cast<int64_t>(value)); }
    JsonObject& Raw(std::string_view key, std::string_view json);
    std::string Str() const { return "{" + body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_;
};

// Joins JSON values into an array.
class JsonArray {
public:
    JsonArray& Push(std::string_view json);
    JsonArray& PushText(std::string_view text) { return Push(JsonQuote(text)); }
    std::string Str() const { return "[" + body_ + "]"; }

private:
    std::string body_;
};

}  // namespace bvdrive
