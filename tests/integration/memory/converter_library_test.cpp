/*
 * Runs model conversions through a real shared library that is loaded from a temporary program
 * folder. Each test puts a library, a broken one or none into such a folder, points a loader at it
 * and lets convert() drive the conversion on a virtual clock. What comes back is the series of
 * progress cards, the result and the time it arrived. Failures are checked by their outcome and by
 * the log line that explains them.
 */
#include "platform/converter_library_loader.h"

#include "base/virtual_clock.h"
#include "memory/model_conversion.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using testing::CapturedLog;
using testing::TemporaryFolder;

constexpr long long kStandInExportLength = 16384;

// A program folder holding `library` under the converter's file name.
class ProgramFolder {
public:
    // The copy takes the name the loader looks for, whatever the source was called. Without a
    // library the folder stays empty, which is the case of a missing converter.
    explicit ProgramFolder(const fs::path& library = {}) {
        if (!library.empty())
            fs::copy_file(library, folder_.path() / ConverterLibraryLoader::libraryFileName().toStdString());
    }
    QString path() const { return QString::fromStdString(folder_.path().string()); }
    // Returns the full path, ready for convert(). It is also used to plant a text file under the
    // library's own name.
    std::string file(const std::string& name, const std::string& text) const {
        const auto path = (folder_.path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    TemporaryFolder folder_{"ferlo-program"};
};

// An empty entry in `cards` means the progress card was taken away. `doneAt` stays -1 if no result
// ever came.
struct Conversion {
    std::vector<std::optional<ProcessDescriptor>> cards;
    std::optional<ModelConversionResult> result;
    Millis doneAt = -1;
};

Conversion convert(ModelConverterLoader& loader, const std::string& path, long long listSize) {
    VirtualClock clock;
    ModelConversion conversion(clock, loader);
    Conversion seen;
    conversion.convert(
        path, "Tweed", listSize, [&](const auto& card) { seen.cards.push_back(card); },
        [&](const ModelConversionResult& result) {
            seen.result = result;
            seen.doneAt = clock.now();
        });
    // Advancing 10000 virtual milliseconds fires the polls that fall due without any real waiting.
    // The callbacks write into `seen`, so this must happen before it is returned.
    clock.advance(10000);
    return seen;
}

TEST(ConverterLibrary, StandInConvertsAModelFromTheProgramFolder) {
    ProgramFolder program(FERLO_STANDIN_CONVERTER);
    ConverterLibraryLoader loader(program.path());
    const auto model =
        program.file("tweed.nam", R"({"version": "0.5.2", "architecture": "WaveNet", "weights": [0.25]})");

    const auto first = convert(loader, model, kStandInExportLength);

    ASSERT_TRUE(first.result.has_value());
    EXPECT_EQ(first.result->outcome, ModelConversionOutcome::converted);
    EXPECT_EQ(first.result->digits.size(), 2u * kStandInExportLength);
    EXPECT_EQ(first.result->digits.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The card at 0, then four polls 50 ms apart while it runs, then gone.
    std::vector<double> progress;
    // Skips the removals, so only the progress values are compared; the removal at the end is
    // checked separately.
    for (const auto& card : first.cards)
        if (card) progress.push_back(card->progress);
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.2, 0.4, 0.6, 0.8}));
    EXPECT_FALSE(first.cards.back().has_value());
    // Virtual time makes an exact comparison possible: four steps of 50 ms.
    EXPECT_EQ(first.doneAt, 200);

    // The same file gives the same element; another file another one.
    EXPECT_EQ(convert(loader, model, kStandInExportLength).result->digits, first.result->digits);
    const auto other = program.file("other.nam", R"({"version": "0.5.2", "weights": [0.5]})");
    EXPECT_NE(convert(loader, other, kStandInExportLength).result->digits, first.result->digits);
}

TEST(ConverterLibrary, StandInFailsMarkedModelsAndOtherListSizes) {
    ProgramFolder program(FERLO_STANDIN_CONVERTER);
    ConverterLibraryLoader loader(program.path());
    const auto good = program.file("good.nam", R"({"weights": [1]})");
    // Differs from the good model only in the "fail" entry, so the failure can be put down to that
    // mark.
    const auto marked = program.file("marked.nam", R"({"weights": [1], "fail": true})");
    const std::string prefix = "InspectListScreen - getFilesNameAndContent: ";

    CapturedLog log;
    EXPECT_EQ(convert(loader, marked, kStandInExportLength).result->outcome, ModelConversionOutcome::failed);
    EXPECT_TRUE(log.contains(prefix + "error NAM conversion process"));
    // The good model fails here because the list asks for 4096 bytes while the library exports
    // 16384.
    EXPECT_EQ(convert(loader, good, 4096).result->outcome, ModelConversionOutcome::failed);
    EXPECT_TRUE(log.contains(prefix + "getExportLength (16384) Differs from node.itemSize ( 4096)."));
}

TEST(ConverterLibrary, LibraryThatCannotBeUsedFailsTheFileAndSaysWhy) {
    ProgramFolder empty;
    ProgramFolder partial(FERLO_PARTIAL_CONVERTER);
    ProgramFolder notALibrary;
    notALibrary.file(ConverterLibraryLoader::libraryFileName().toStdString(), "not a library");

    struct Case {
        // A reference, so the three folders above must outlive the table; their destruction would
        // remove the files.
        const ProgramFolder& folder;
        std::string reason;
    };
    const Case cases[] = {
        {empty, "no converter library at "},
        {partial, "the converter library "},
        {notALibrary, "the converter library "},
    };
    for (const auto& c : cases) {
        ConverterLibraryLoader loader(c.folder.path());
        std::string error;
        EXPECT_EQ(loader.converterLibrary(error), nullptr);
        // The message must open with the reason followed directly by the library's path; the rest
        // may vary.
        EXPECT_EQ(error.rfind(c.reason + loader.libraryPath().toStdString(), 0), 0u) << error;

        CapturedLog log;
        const auto model = c.folder.file("m.nam", R"({"weights": [1]})");
        // The same loader is asked again through a conversion, and the log must repeat the very
        // message it gave when called directly.
        EXPECT_EQ(convert(loader, model, kStandInExportLength).result->outcome, ModelConversionOutcome::failed);
        EXPECT_TRUE(
            log.contains("InspectListScreen - getFilesNameAndContent: the converter library cannot be used: " + error));
    }

    ConverterLibraryLoader loader(partial.path());
    std::string error;
    loader.converterLibrary(error);
    // The partial library offers itfLoadModel and itfGetExportLength, so the other six of the
    // eight exports must be named, all in one message and in this order.
    EXPECT_NE(error.find(" lacks itfStartCaptureProcess, itfCaptureIsRunning, itfGetProcessProgress, itfGetResults, "
                         "itfGetExportByte, itfStopProcess"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace ferlo
