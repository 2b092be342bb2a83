/*
 * Decides whether a file's text could be a model before the converter is given it. The cheap
 * checks come first, existence and then size, so that only a file within the limit is read into
 * memory. The text then goes through a streaming JSON parse whose handler notes the outer shape or
 * the first problem, and that note becomes the result.
 */
#include "memory/model_file.h"

#include "memory/file_path.h"
#include "tree/json.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ferlo {
namespace {

// Walks the text without building it: a model's weights may run to megabytes,
// and only the outer shape matters here.
class OuterObjectCheck {
public:
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const string_t&) { return value(); }
    bool string(string_t&) { return value(); }
    bool binary(binary_t&) { return value(); }
    bool start_object(std::size_t) {
        // depth_ is 0 both before the first object and after it closes; started_ tells the two
        // apart.
        if (depth_ == 0 && started_) return notAnObject();
        started_ = true;
        ++depth_;
        return true;
    }
    bool key(string_t&) {
        // Keys of nested objects sit at depth 2 or more and are not counted: {"a":{"b":1}} has one
        // member.
        if (depth_ == 1) ++members_;
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        if (depth_ == 0) return notAnObject();
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        problem_ = error.what();
        return false;
    }

    std::optional<std::string> problem() const {
        if (problem_) return problem_;
        if (members_ == 0) return std::string("the JSON object is empty");
        return std::nullopt;
    }

private:
    // A scalar is fine inside the object and refused outside it, where it would be the whole text,
    // such as 42.
    bool value() { return depth_ > 0 || notAnObject(); }
    bool notAnObject() {
        problem_ = "the text is not a JSON object";
        return false;
    }

    int depth_ = 0;
    bool started_ = false;
    std::size_t members_ = 0;
    std::optional<std::string> problem_;
};

}  // namespace

std::optional<std::string> modelFileProblem(const std::string& path) {
    const auto file = pathFromUtf8(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return "no such file: " + path;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return "cannot read " + path + ": " + error.message();
    if (size > kMaxModelFileBytes) return "the file is larger than " + std::to_string(kMaxModelFileBytes) + " bytes";

    std::ifstream stream(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad() || !stream.is_open()) return "cannot read " + path;

    OuterObjectCheck check;
    // The returned flag is not needed: a callback that returns false has stored its problem first.
    Json::sax_parse(text, &check);
    return check.problem();
}

}  // namespace ferlo
