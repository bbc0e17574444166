// Text fields of the JSON report that hold bytes from the file system. A Linux path is any
// run of bytes but JSON text is Unicode, so a path that is not valid UTF-8 is written twice:
// readable, with U+FFFD for each byte that is not UTF-8, under `key`, and exact, in base64,
// under `key` + "_base64". A valid path has only the first.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace shrinkwell::cli {

// Whether `bytes` is valid UTF-8, as nlohmann-json judges it when it writes text.
bool IsValidUtf8(const std::string& bytes);

// Standard base64 (RFC 4648, with "=" padding).
std::string Base64(std::string_view bytes);

// The bytes of standard base64 text; none when it is not base64.
std::optional<std::string> FromBase64(std::string_view text);

// Sets object[key] to `bytes` and, when they are not valid UTF-8, object[key + "_base64"].
void PutFileText(nlohmann::ordered_json& object, const std::string& key, const std::string& bytes);

// What PutFileText put: the exact bytes of object[key + "_base64"] when there are, else the
// text of object[key]; none when neither is there as text.
std::optional<std::string> GetFileText(const nlohmann::json& object, const std::string& key);

// One object on one line, UTF-8, invalid bytes replaced by U+FFFD; never throws for text.
std::string JsonLine(const nlohmann::ordered_json& object);

}  // namespace shrinkwell::cli
