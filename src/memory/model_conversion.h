#pragma once

#include "base/clock.h"
#include "memory/model_converter_library.h"
#include "memory/process_descriptor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

enum class ModelConversionOutcome { converted, failed, stopped };

struct ModelConversionResult {
    ModelConversionOutcome outcome = ModelConversionOutcome::failed;
    std::string digits;  // the element data, two lower-case digits a byte, when converted
};

// Turns a model file into element data through the converter library, one
// model at a time, polling the converter on the clock while it works. Every
// failure is logged and ends as a failed file; a conversion stopped from
// outside (its screen closed) ends as stopped and yields nothing.
// Callbacks must not destroy this object; going away while a conversion runs
// asks the converter to stop and calls nothing more.
class ModelConversion {
public:
    // The card that shows the conversion; none when it goes away.
    using ProgressCallback = std::function<void(const std::optional<ProcessDescriptor>& card)>;
    using DoneCallback = std::function<void(const ModelConversionResult& result)>;
    // True when the converter stopped, false when it was still running at the limit.
    using StoppedCallback = std::function<void(bool stopped)>;

    static constexpr Millis kPollInterval = 50;
    static constexpr Millis kStopPollInterval = 10;
    // A converter that never stops must not hold its caller for ever.
    static constexpr Millis kStopLimit = 5000;

    ModelConversion(Clock& clock, ModelConverterLoader& loader);
    ~ModelConversion();
    ModelConversion(const ModelConversion&) = delete;
    ModelConversion& operator=(const ModelConversion&) = delete;

    // Converts the model file at `path` (UTF-8) for a list whose elements are
    // `listSize` bytes, showing `elementName` on the card. `onDone` is called
    // once, possibly before this returns (a file refused at once). False, and
    // nothing called, while another conversion is under way.
    bool convert(const std::string& path, const std::string& elementName, long long listSize,
                 ProgressCallback onProgress, DoneCallback onDone);

    // Stops whatever the converter runs and waits, polling every 10 ms, until
    // it reports it has stopped or 5 s have passed. A conversion of this
    // object's ends as stopped. `onStopped` may be called before this returns.
    void stopCapture(StoppedCallback onStopped = {});

    bool isBusy() const { return phase_ != Phase::idle; }

private:
    enum class Phase { idle, stoppingEarlier, converting, stoppingOnRequest };

    struct Job {
        std::string path;
        std::string elementName;
        int exportLength = 0;
        ProgressCallback onProgress;
        DoneCallback onDone;
    };

    void fail(Job job, const std::string& reason);
    void afterEarlierStopped(bool stopped);
    void startConverting();
    void poll();
    void finishConverting();
    void waitForStop(StoppedCallback then);
    void checkStopped();
    void endStopWait(bool stopped);
    void endJob(ModelConversionResult result);
    ProcessDescriptor card(double progress) const;

    Clock& clock_;
    ModelConverterLoader& loader_;
    ModelConverterLibrary* library_ = nullptr;
    Phase phase_ = Phase::idle;
    std::optional<Job> job_;
    std::unique_ptr<Timer> pollTimer_;
    std::unique_ptr<Timer> stopTimer_;
    Millis stopSince_ = 0;
    std::vector<StoppedCallback> stopWaiters_;
};

}  // namespace ferlo
