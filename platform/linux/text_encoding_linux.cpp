#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::platform {
namespace {

constexpr const char* kDefaultArchiveCodePage = "CP932";

// An empty variable counts as unset.
std::string archiveCodePageName() {
    const char* name = std::getenv("LUMBRA_CODEPAGE");
    return (name != nullptr && *name != '\0') ? name : kDefaultArchiveCodePage;
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid()) iconv_close(handle_);
    }
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // What becomes of a byte that starts an invalid or unconvertible sequence: it is handed
    // over with the output converted so far, which the handler may add to or take.
    using InvalidByte = std::function<void(std::string& output, uint8_t byte)>;

    // Converts all of input. An invalid or unconvertible sequence is skipped by one byte, which
    // goes to onInvalid; without one the conversion ends there with nullopt.
    std::optional<std::string> convert(std::string_view input, const InvalidByte& onInvalid) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string output;
        char chunk[256];
        auto* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        while (true) {
            char* out = chunk;
            size_t outLeft = sizeof chunk;
            const size_t result = inLeft > 0 ? iconv(handle_, &in, &inLeft, &out, &outLeft)
                                             : iconv(handle_, nullptr, nullptr, &out, &outLeft);
            output.append(chunk, static_cast<size_t>(out - chunk));
            if (result != static_cast<size_t>(-1)) {
                if (inLeft == 0) return output;
                continue;
            }
            if (errno == E2BIG) continue;
            if (!onInvalid) return std::nullopt;
            onInvalid(output, static_cast<uint8_t>(*in));
            ++in;
            --inLeft;
        }
    }

private:
    iconv_t handle_;
};

// One pair of converters per thread, reopened when LUMBRA_CODEPAGE changes.
struct CodePageConverters {
    std::string name;
    std::optional<Converter> fromUtf8;
    std::optional<Converter> toUtf8;
};

CodePageConverters& converters() {
    thread_local CodePageConverters current;
    const std::string name = archiveCodePageName();
    // A name iconv does not know still fills both optionals, with invalid converters, so opening
    // is not tried again until the name changes.
    if (!current.fromUtf8 || current.name != name) {
        current.fromUtf8.reset();
        current.toUtf8.reset();
        current.name = name;
        current.fromUtf8.emplace(name, "UTF-8");
        current.toUtf8.emplace("UTF-8", name);
    }
    return current;
}

}  // namespace

std::optional<std::string> unknownArchiveCodePage() {
    auto& pair = converters();
    if (pair.fromUtf8->valid() && pair.toUtf8->valid()) return std::nullopt;
    return pair.name;
}

std::optional<std::string> toArchiveCodePage(std::u16string_view text) {
    if (!isValidUtf16(text)) return std::nullopt;
    auto& pair = converters();
    if (!pair.fromUtf8->valid()) return std::nullopt;
    return pair.fromUtf8->convert(utf16ToUtf8(text), nullptr);
}

std::u16string fromArchiveCodePage(std::string_view text) {
    auto& pair = converters();
    if (!pair.toUtf8->valid()) return utf8ToUtf16(text);
    return utf8ToUtf16(
        *pair.toUtf8->convert(text, [](std::string& output, uint8_t) { output += "\xEF\xBF\xBD"; }));
}

void readArchiveCodePage(std::string_view text, TextSink& sink) {
    auto& pair = converters();
    if (!pair.toUtf8->valid()) {
        readUtf8(text, sink);
        return;
    }
    // What iconv converts is well-formed UTF-8; each invalid byte goes after what came before it.
    const std::string rest = *pair.toUtf8->convert(text, [&](std::string& output, uint8_t byte) {
        readUtf8(output, sink);
        output.clear();
        sink.undecodableByte(byte);
    });
    readUtf8(rest, sink);
}

// Every backslash becomes a slash, so a file name that contains a backslash cannot be reached
// through this.
std::optional<std::string> toNativePath(std::u16string_view path) {
    if (!isValidUtf16(path)) return std::nullopt;
    std::string native = utf16ToUtf8(path);
    std::ranges::replace(native, '\\', '/');
    return native;
}

std::optional<std::u16string> fromNativePath(std::string_view path) {
    if (!isValidUtf8(path)) return std::nullopt;
    return utf8ToUtf16(path);
}

}  // namespace lumbra::platform
