/*
 * Runs model conversions in virtual time against a scripted converter and checks the outcome, the
 * progress cards, the log and the calls the converter received. The fixture hands the converter to
 * the conversion through a loader and notes each card and result with the clock's time. A test
 * sets the script first, starts a conversion, then advances the clock, because polling happens on
 * timers. The script counts checks, not milliseconds, so the expected times follow from how often
 * the conversion asks: every 50 ms while converting, every 10 ms while waiting for a stop.
 */
#include "memory/model_conversion.h"

#include "base/virtual_clock.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::TemporaryFolder;

// The start of the log lines about a file that failed. Refused starts and stops that time out are
// logged under "ModelConversion: " instead.
const std::string kLog = "InspectListScreen - getFilesNameAndContent: ";

// A converter that follows a script: how long it runs, what it answers, and
// whether it stops when asked. It records the calls that change its state.
class ScriptedConverter final : public ModelConverterLibrary {
public:
    // Counted in bytes: 4 bytes give 8 hexadecimal digits, and the list size passed to convert()
    // has to be the same number.
    int exportLength = 4;
    int loadAnswer = 1;
    int resultsAnswer = 1;
    int runningChecks = 3;  // "running" answers after a start, progress 25 % more each
    // "running" answers after a stop request; none = it never stops.
    std::optional<int> checksToStop = 0;

    std::vector<std::string> calls;
    std::string loadedPath;

    int itfLoadModel(const char* path) override {
        calls.push_back("load");
        loadedPath = path;
        return loadAnswer;
    }
    // Resets the countdown and the progress, so one converter can serve several conversions in a
    // test.
    int itfStartCaptureProcess() override {
        calls.push_back("start");
        running_ = true;
        checksLeft_ = runningChecks;
        progress_ = 0;
        return 1;
    }
    // The check itself moves the script on. With runningChecks at 3, three checks answer 1 and
    // raise the progress to 25, 50 and 75; the fourth answers 0 and ends the run. Progress
    // therefore has to be read after the check it belongs to.
    int itfCaptureIsRunning() override {
        if (!running_) return 0;
        if (checksLeft_ == 0) {
            running_ = false;
            return 0;
        }
        --checksLeft_;
        progress_ += 25;
        return 1;
    }
    int itfGetProcessProgress() override { return progress_; }
    int itfGetResults() override { return resultsAnswer; }
    int itfGetExportLength() override { return exportLength; }
    // Above 255 on purpose: only the low byte counts.
    unsigned int itfGetExportByte(int index) override { return 0x100u + 0x11u * static_cast<unsigned>(index); }
    // A stop does not end the run; it replaces the number of "running" answers left. With 0 the
    // next check reports the end, and with no value the count is so large that no test reaches it.
    void itfStopProcess() override {
        calls.push_back("stop");
        checksLeft_ = checksToStop.value_or(std::numeric_limits<int>::max());
    }

    // An earlier conversion still going on.
    void runAlready() {
        // Sets the state directly instead of calling start, so that `calls` shows just what the
        // conversion under test did.
        running_ = true;
        checksLeft_ = std::numeric_limits<int>::max();
    }

private:
    bool running_ = false;
    // Has a meaning while running_ is true; an idle converter answers 0 without looking at it.
    int checksLeft_ = 0;
    int progress_ = 0;
};

class ScriptedLoader final : public ModelConverterLoader {
public:
    // Not owned. Null stands for a library that cannot be loaded, and a test may change it between
    // two conversions.
    ModelConverterLibrary* library = nullptr;
    ModelConverterLibrary* converterLibrary(std::string& error) override {
        if (!library) error = "no converter library at /opt/ferlo/libostrel.so";
        return library;
    }
};

// A progress card with the virtual time it was shown; an empty `card` means the card was taken
// down.
struct Card {
    Millis at;
    std::optional<ProcessDescriptor> card;
};

class ModelConversionTest : public ::testing::Test {
protected:
    // The library is set after `conversion` has been built, which is early enough because it is
    // needed when a conversion starts.
    ModelConversionTest() { loader.library = &converter; }

    // Calls without a name write the same model.nam, so each replaces the text of the one before.
    std::string modelFile(const std::string& text, const std::string& name = "model.nam") {
        const auto path = (folder.path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The return value says whether the conversion was accepted, not whether it worked: a file
    // that fails still returns true and reports through the result callback.
    bool convert(const std::string& path, long long listSize) {
        return conversion.convert(
            path, "Brit Crunch", listSize,
            [this](const auto& card) {
                cards.push_back({clock.now(), card});
            },
            [this](const ModelConversionResult& result) {
                results.push_back(result);
                doneAt = clock.now();
            });
    }

    // Progress is a fraction here while the converter reports percent: its 25 is shown as 0.25.
    ProcessDescriptor card(double progress) const {
        return {"NAM file importing", "Brit Crunch", "tips_and_updates", progress};
    }

    TemporaryFolder folder;
    VirtualClock clock;
    ScriptedConverter converter;
    ScriptedLoader loader;
    // Built from the clock and the loader, so it must be declared after them. Members are
    // destroyed in reverse order, so it also goes before the converter, which it may still ask to
    // stop in its destructor.
    ModelConversion conversion{clock, loader};
    std::vector<Card> cards;
    std::vector<ModelConversionResult> results;
    // Starts at -1 because 0 is a real time on this clock.
    Millis doneAt = -1;
    CapturedLog log;
};

TEST_F(ModelConversionTest, ConvertsWhilePollingTheConverterEvery50ms) {
    const auto path = modelFile(R"({"version": "0.5.2", "weights": [0.1, -0.2]})");
    ASSERT_TRUE(convert(path, 4));
    EXPECT_TRUE(conversion.isBusy());
    clock.advance(1000);

    ASSERT_EQ(cards.size(), 5u);
    // The start shows an empty card and the first check follows in the same instant, hence two
    // cards at 0. The checks at 50 and 100 bring 50 % and 75 %; the one at 150 finds the converter
    // done.
    const std::vector<std::pair<Millis, double>> shown = {{0, 0.0}, {0, 0.25}, {50, 0.5}, {100, 0.75}};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(cards[i].at, shown[i].first);
        EXPECT_EQ(cards[i].card, card(shown[i].second));
    }
    EXPECT_EQ(cards[4].at, 150);
    EXPECT_FALSE(cards[4].card.has_value());  // the card goes when the converter is done

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, ModelConversionOutcome::converted);
    // The converter returns 0x100, 0x111, 0x122 and 0x133; their low bytes make these digits.
    EXPECT_EQ(results[0].digits, "00112233");
    EXPECT_EQ(doneAt, 150);
    EXPECT_EQ(converter.calls, (std::vector<std::string>{"load", "start"}));
    EXPECT_EQ(converter.loadedPath, path);
    EXPECT_FALSE(conversion.isBusy());
}

// The clock is never advanced here, so the failure has to be reported before convert() returns.
TEST_F(ModelConversionTest, FilesThatAreNoModelFailBeforeTheConverterIsTouched) {
    const std::pair<std::string, std::string> cases[] = {
        {(folder.path() / "missing.nam").string(), "no such file: "},
        {modelFile("", "empty.nam"), "[json.exception.parse_error"},
        {modelFile("{}", "empty-object.nam"), "the JSON object is empty"},
        {modelFile("[{\"a\": 1}]", "array.nam"), "the text is not a JSON object"},
        {modelFile("\"text\"", "string.nam"), "the text is not a JSON object"},
        {modelFile("{\"a\": 1", "cut.nam"), "[json.exception.parse_error"},
        {modelFile("{\"a\": 1} x", "trailing.nam"), "[json.exception.parse_error"},
    };
    for (const auto& [path, reason] : cases) {
        log.lines().clear();
        results.clear();
        EXPECT_TRUE(convert(path, 4));

        ASSERT_EQ(results.size(), 1u) << path;
        EXPECT_EQ(results[0].outcome, ModelConversionOutcome::failed);
        ASSERT_EQ(log.lines().size(), 2u) << path;
        // rfind with position 0 tests for a prefix. For the parse errors, the JSON library's own
        // wording follows and is left open.
        EXPECT_EQ(log.lines()[0].rfind(kLog + "error in opening the file or parsing json file: " + reason, 0), 0u)
            << log.lines()[0];
        EXPECT_EQ(log.lines()[1], kLog + "generic error.");
    }
    EXPECT_TRUE(converter.calls.empty());
    EXPECT_TRUE(cards.empty());
}

// A converter that is missing, or makes elements of another size than the
// list's, fails every file before any model is loaded.
TEST_F(ModelConversionTest, ConverterThatDoesNotFitFailsTheFileBeforeLoading) {
    struct Case {
        bool libraryThere;
        long long listSize;
        std::string logged;
    };
    // The lines are compared in full, including the blank after the bracket in "( 4096)".
    const Case cases[] = {
        {false, 4, "the converter library cannot be used: no converter library at /opt/ferlo/libostrel.so"},
        {true, 4096, "getExportLength (4) Differs from node.itemSize ( 4096)."},
    };
    for (const auto& c : cases) {
        results.clear();
        log.lines().clear();
        loader.library = c.libraryThere ? &converter : nullptr;
        EXPECT_TRUE(convert(modelFile("{\"a\": 1}"), c.listSize));

        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, ModelConversionOutcome::failed);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{kLog + c.logged, kLog + "generic error."}));
    }
    // Asking for the export length is not recorded, so the list stays empty even in the size case.
    // It shows that nothing was loaded, started or stopped.
    EXPECT_TRUE(converter.calls.empty());
}

TEST_F(ModelConversionTest, ConverterFailuresFailTheFile) {
    struct Case {
        int loadAnswer, resultsAnswer;
        std::string logged;
        std::size_t cardsShown;
    };
    // A refused load ends before the first card. Refused results come after a whole run: four
    // progress cards and the empty one make 5. Neither case logs the "generic error." line that
    // the earlier failures add.
    const Case cases[] = {
        {0, 1, kLog + "error in loading NAM model", 0},
        {1, 0, kLog + "error NAM conversion process", 5},
    };
    for (const auto& c : cases) {
        cards.clear();
        results.clear();
        log.lines().clear();
        converter.loadAnswer = c.loadAnswer;
        converter.resultsAnswer = c.resultsAnswer;
        // The same conversion object is used again, so a failure must leave it ready for the next
        // file.
        ASSERT_TRUE(convert(modelFile("{\"a\": 1}"), 4));
        clock.advance(1000);

        ASSERT_EQ(results.size(), 1u) << c.logged;
        EXPECT_EQ(results[0].outcome, ModelConversionOutcome::failed);
        EXPECT_EQ(results[0].digits, "");
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logged});
        EXPECT_EQ(cards.size(), c.cardsShown);
        if (!cards.empty()) {
            EXPECT_FALSE(cards.back().card.has_value());
        }
    }
}

TEST_F(ModelConversionTest, StopDuringAConversionYieldsNoFile) {
    converter.runningChecks = 100;
    // Polls at 0 and 50 find the converter running, and the stop is asked for at 60. The checks at
    // 70 and 80 use up these two answers and the one at 90 sees the end.
    converter.checksToStop = 2;
    ASSERT_TRUE(convert(modelFile("{\"a\": 1}"), 4));
    clock.advance(60);
    // A list rather than a single value, so a callback that ran twice would show.
    std::vector<std::pair<Millis, bool>> stops;
    conversion.stopCapture([&](bool stopped) { stops.emplace_back(clock.now(), stopped); });

    EXPECT_FALSE(cards.back().card.has_value());  // the card goes at once
    const auto cardsAtStop = cards.size();
    clock.advance(1000);

    EXPECT_EQ(stops, (std::vector<std::pair<Millis, bool>>{{90, true}}));  // two checks 10 ms apart say "running"
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, ModelConversionOutcome::stopped);
    EXPECT_EQ(results[0].digits, "");
    EXPECT_EQ(doneAt, 90);
    EXPECT_EQ(cards.size(), cardsAtStop);
    EXPECT_EQ(converter.calls, (std::vector<std::string>{"load", "start", "stop"}));
    EXPECT_FALSE(conversion.isBusy());
}

// The converter ignores the request. At 4999 ms nothing has been reported; at 5000 the stop
// callback gets false, yet the conversion's own outcome is still "stopped".
TEST_F(ModelConversionTest, StopThatNeverEndsIsGivenUpAfterFiveSeconds) {
    converter.runningChecks = 100;
    converter.checksToStop = std::nullopt;
    ASSERT_TRUE(convert(modelFile("{\"a\": 1}"), 4));
    std::optional<bool> stopped;
    conversion.stopCapture([&](bool s) { stopped = s; });

    clock.advance(4999);
    EXPECT_FALSE(stopped.has_value());
    EXPECT_TRUE(results.empty());
    clock.advance(1);
    EXPECT_EQ(stopped, false);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, ModelConversionOutcome::stopped);
    EXPECT_TRUE(log.contains("ModelConversion: ERROR the converter did not stop within 5000 ms"));
    // Giving up must also end the polling, or a timer would go on asking a converter that never
    // finishes.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// The callback runs within the call, and the idle converter gets no stop request.
TEST_F(ModelConversionTest, StopWithNothingRunningAnswersAtOnce) {
    std::optional<bool> stopped;
    conversion.stopCapture([&](bool s) { stopped = s; });
    EXPECT_EQ(stopped, true);
    EXPECT_TRUE(converter.calls.empty());
}

// The converter holds one model: one still running from before is stopped,
// and waited for, before the next is loaded.
TEST_F(ModelConversionTest, AnEarlierConversionIsStoppedBeforeTheNextModelLoads) {
    const auto path = modelFile("{\"a\": 1}");
    // The run belongs to nobody in this test: the conversion learns of it by asking the converter,
    // then sends the stop itself.
    converter.runAlready();
    converter.checksToStop = 3;
    ASSERT_TRUE(convert(path, 4));
    EXPECT_EQ(converter.calls, std::vector<std::string>{"stop"});
    clock.advance(39);  // three checks, 10 ms apart, still say "running"
    EXPECT_EQ(converter.calls, std::vector<std::string>{"stop"});
    clock.advance(1);
    // The check at 40 ms is the first to find the converter idle, and loading and starting follow
    // in that same instant.
    EXPECT_EQ(converter.calls, (std::vector<std::string>{"stop", "load", "start"}));
    clock.advance(1000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, ModelConversionOutcome::converted);

    // One that never stops: the next model is not loaded into it.
    converter.calls.clear();
    results.clear();
    converter.runAlready();
    converter.checksToStop = std::nullopt;
    ASSERT_TRUE(convert(path, 4));
    // The wait for an earlier model has the same limit of 5000 ms as a requested stop, but here
    // the file counts as failed, since nobody asked for it to be stopped.
    clock.advance(5000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, ModelConversionOutcome::failed);
    EXPECT_EQ(converter.calls, std::vector<std::string>{"stop"});
    EXPECT_TRUE(log.contains(kLog + "error in loading NAM model: the converter is still busy with an earlier model"));
}

TEST_F(ModelConversionTest, OneConversionAtATime) {
    const auto path = modelFile("{\"a\": 1}");
    ASSERT_TRUE(convert(path, 4));
    EXPECT_FALSE(convert(path, 4));
    EXPECT_TRUE(log.contains("ModelConversion: ERROR a conversion is under way; " + path + " not started"));
    clock.advance(1000);
    // One result for two calls: the refused one reports through its return value and the log, not
    // through its callbacks.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, ModelConversionOutcome::converted);
    EXPECT_TRUE(convert(path, 4));  // and the next one once it is done
}

// Uses its own objects instead of the fixture, because the conversion has to be destroyed while
// the clock and the converter live on.
TEST(ModelConversion, GoingAwayAsksTheConverterToStop) {
    VirtualClock clock;
    ScriptedConverter converter;
    converter.runningChecks = 100;
    ScriptedLoader loader;
    loader.library = &converter;
    TemporaryFolder folder;
    const auto path = (folder.path() / "m.nam").string();
    std::ofstream(path) << "{\"a\": 1}";
    int callbacks = 0;
    {
        ModelConversion conversion(clock, loader);
        conversion.convert(
            path, "x", 4, [&](const auto&) { ++callbacks; }, [&](const auto&) { ++callbacks; });
    }
    // Taken after the conversion is gone, so the cards shown while it started do not count; what
    // matters is that the number stays the same afterwards.
    const int before = callbacks;
    clock.advance(1000);
    EXPECT_EQ(callbacks, before);
    EXPECT_EQ(converter.calls.back(), "stop");
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace ferlo
