// The element format, the answers' readers and the file names of downloads.

#include "memory/download_files.h"
#include "memory/element_format.h"
#include "memory/transfer_answers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ferlo {
namespace {

// Checks the conversions between what the user sees and what the device is sent: names to
// fixed-size headers and back, elements to padded compressed hex, item types to file extensions
// and sample rates, tree paths to escaped text, device answers to numbers, and element names to
// file paths. The tests are mostly tables of an input and its expected result, and they share no
// state, so a new rule usually means a new row.
TEST(ElementFormat, NameHeaders) {
    struct Case {
        std::string name;
        std::string carried;
    };
    const Case cases[] = {
        {"Room", "Room"},
        {"Caf\xC3\xA9 noir", "Caf noir"},  // what the wire can not carry is dropped
        {std::string(40, 'x'), std::string(31, 'x')},
        {"", ""},
        {"\xC3\xA9\xC3\xA9", ""},  // nothing left: an all-zero header, a free slot
    };
    for (const auto& c : cases) {
        const auto digits = nameHeaderDigits(c.name);
        // A header is 128 bytes, two hex digits to the byte, however short the name is.
        ASSERT_EQ(digits.size(), 256u) << c.name;
        EXPECT_EQ(headerName(c.name), c.carried);
        std::string expected = c.carried;
        // The rest of the header must be zero bytes, so that nothing but the name is in it.
        expected.resize(128, '\0');
        EXPECT_EQ(digits, toLowerHex(expected)) << c.name;
    }
    // The length is given because the text starts with a zero byte: without it the string would be
    // empty.
    EXPECT_EQ(toLowerHex(std::string("\x00\x1f\xab\xff", 4)), "001fabff");
}

TEST(ElementFormat, UploadNamesAreCutAndMadeUnique) {
    const std::string forty(40, 'n');
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    };
    // The suffix counts up from 1 until the name is free, and it has to fit into the 31 characters
    // as well: 27 letters and the 4 of " - 1".
    const Case cases[] = {
        {"Room", {"Hall"}, "Room"},
        {"Room", {"Room", "Room - 1"}, "Room - 2"},
        {forty, {}, std::string(31, 'n')},
        {forty, {std::string(31, 'n')}, std::string(27, 'n') + " - 1"},
        // Characters, not bytes, are counted and cut.
        {std::string(15, 'a') + std::string(20, 'e') + "\xC3\xA9", {}, std::string(15, 'a') + std::string(16, 'e')},
    };
    for (const auto& c : cases) EXPECT_EQ(shortenedUniqueName(c.name, c.taken), c.expected) << c.name;
}

TEST(ElementFormat, CompressedContentRoundTripsAndIsPadded) {
    // A small JSON text in a block of zeros: it compresses well, and the zeros at its end must
    // survive the round trip.
    std::string element(2048, '\0');
    std::memcpy(element.data(), "{\"preset\":1}", 12);
    const auto compressed = gzipCompress(element);
    ASSERT_TRUE(compressed);
    EXPECT_LT(compressed->size(), element.size());
    const auto digits = compressedUploadDigits(*compressed, 128);
    // Padded to whole chunks of 128 bytes, which are 256 digits.
    EXPECT_EQ(digits.size() % 256, 0u);
    EXPECT_EQ(digits.substr(0, compressed->size() * 2), toLowerHex(*compressed));
    // The letters g and z follow the data directly. Neither is a hex digit, so the mark can not be
    // taken for content, and after it come zeros up to the end of the chunk.
    EXPECT_EQ(digits.substr(compressed->size() * 2, 2), "gz");
    EXPECT_EQ(digits.find_first_not_of('0', compressed->size() * 2 + 2), std::string::npos);

    EXPECT_EQ(gunzip(*compressed, 2048), element);
    // The second argument is a limit on the inflated size: 2048 bytes fit exactly, and one less
    // must give no result, not a shortened one.
    EXPECT_FALSE(gunzip(*compressed, 2047)) << "inflating past the element's size";
    // A gzip stream ends with 8 bytes of checksum and length, so taking 9 also cuts into the
    // compressed data.
    EXPECT_FALSE(gunzip(compressed->substr(0, compressed->size() - 9), 2048)) << "cut short";
    EXPECT_FALSE(gunzip("not gzip at all", 2048));
}

TEST(ElementFormat, ItemTypesGiveExtensionsAndRates) {
    struct Case {
        std::string itemType;
        std::string extension;
        int rate;
    };
    // A pst type gives what follows its underscore as the extension, while a wav type keeps its
    // full text. The rate is read from the wav suffix; one that is missing, no number or negative
    // falls back to 48000.
    const Case cases[] = {
        {"pst", "pst", 48000},         {"pst_vfx", "vfx", 48000},     {"pst_abc", "abc", 48000},
        {"flamp", "flamp", 48000},     {"wav", "wav", 48000},         {"wav_", "wav_", 48000},
        {"wav_44100", "wav_44100", 44100}, {"wav_abc", "wav_abc", 48000}, {"wav_-5", "wav_-5", 48000},
        {"", "", 48000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileExtensionOf(c.itemType), c.extension) << c.itemType;
        EXPECT_EQ(wavRateOf(c.itemType), c.rate) << c.itemType;
    }
    EXPECT_EQ(getPstFormat("pst"), "pst");
}

TEST(ElementFormat, EscapedPaths) {
    struct Case {
        std::string path, escaped;
    };
    // Runs of one, two or four backslashes come out as two, so a path that was escaped before can
    // be passed again without growing.
    const Case cases[] = {
        {R"(root\app\volume)", R"(root\\app\\volume)"},
        {R"(root\\app\\volume)", R"(root\\app\\volume)"},  // doubled once, not four times
        {R"(root\\\\app)", R"(root\\app)"},
        {"root\\a\"b", R"(root\\a\"b)"},  // a quote can not end the string it is put in
        {"root\\a\nb", R"(root\\a\nb)"},
    };
    for (const auto& c : cases) EXPECT_EQ(getEscapedPath(c.path), c.escaped) << c.path;
}

TEST(TransferAnswers, IndexPayloadAndSize) {
    struct Case {
        std::string answer;
        std::optional<std::int64_t> index;
        bool error;
        std::string payload;
        std::int64_t size;
    };
    // Fields of the wrong type count as missing: the text "3" is no index and the number 7 no
    // payload. Without an index, or with -1, the answer is an error; a missing size reads as -1.
    // The last row needs 64 bits: its size is 16 GiB.
    const Case cases[] = {
        {R"(root\mem\ir:{"index":3,"chunk":1,"value":"00ff","size":1000})", 3, false, "00ff", 1000},
        {R"(root\mem\ir:{"index":-1,"chunk":1})", -1, true, "", -1},
        {R"(root\mem\ir:{"chunk":1})", std::nullopt, true, "", -1},
        {R"(root\mem\ir:{"index":"3","value":7,"size":"10"})", std::nullopt, true, "", -1},
        {R"({"index":3})", std::nullopt, true, "", -1},  // the colon comes first: no object after it
        {"no colon at all", std::nullopt, true, "", -1},
        {R"(root\mem\ir:not json)", std::nullopt, true, "", -1},
        {R"(a:{"index":2}:{"x":1})", std::nullopt, true, "", -1},
        {R"(a:{"index":9223372036854775807,"size":17179869184})", 9223372036854775807LL, false, "", 17179869184LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getDwriteRxIndex(c.answer), c.index) << c.answer;
        EXPECT_EQ(isDwriteResponseError(c.answer), c.error) << c.answer;
        EXPECT_EQ(getDreadPayload(c.answer), c.payload) << c.answer;
        EXPECT_EQ(getDreadDataSize(c.answer), c.size) << c.answer;
    }
}

TEST(DownloadFiles, DeviceNamesBecomeHarmlessFileNames) {
    struct Case {
        std::string name, extension;
        std::optional<std::string> file;
    };
    // Path separators, reserved characters and control characters become underscores. Dots may
    // stay inside a longer name, since without a slash they lead nowhere, but "." and ".." alone
    // are refused, as are an empty name and an empty extension.
    const Case cases[] = {
        {"Blues Lead", "vfx", "Blues Lead.vfx"},
        {"../../etc/passwd", "vfx", ".._.._etc_passwd.vfx"},
        {"a/b\\c:d*e?f\"g<h>i|j", "pst", "a_b_c_d_e_f_g_h_i_j.pst"},
        {"line\nbreak\x1b[31m", "wav", "line_break_[31m.wav"},
        {"..", "vfx", std::nullopt},
        {".", "vfx", std::nullopt},
        {"", "vfx", std::nullopt},
        {"Room", "", std::nullopt},
        {"Room", "../x", ".._x"},
    };
    for (const auto& c : cases) {
        const auto path = downloadFilePath("/downloads", c.name, c.extension);
        if (!c.file) {
            EXPECT_FALSE(path) << c.name << " " << c.extension;
            continue;
        }
        ASSERT_TRUE(path) << c.name;
        // For this row the table holds just the cleaned extension: "../x" becomes ".._x", so the
        // file is "Room..._x".
        if (c.name == "Room") {
            EXPECT_EQ(path->filename().string(), "Room." + *c.file);
        } else {
            EXPECT_EQ(path->filename().string(), *c.file);
        }
        // Whatever the name held, the file must lie directly in the folder asked for.
        EXPECT_EQ(path->parent_path(), std::filesystem::path("/downloads"));
    }
}

}  // namespace
}  // namespace ferlo
