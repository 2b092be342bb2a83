/*
 * Turns a model file into hex digits by driving a converter library that works in the background,
 * one job at a time and without blocking. convert() checks the file, the library and the export
 * length, waits until earlier work in the converter has stopped, then loads the model and polls
 * until the result can be read. phase_ says which of these steps job_ is in, and stopCapture()
 * changes it to divert a job. Stop requests share one wait, whose callbacks run in the order they
 * were added.
 */
#include "memory/model_conversion.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/model_file.h"

#include <algorithm>
#include <utility>

namespace ferlo {
namespace {

const std::string kLogPrefix = "InspectListScreen - getFilesNameAndContent: ";

}  // namespace

ModelConversion::ModelConversion(Clock& clock, ModelConverterLoader& loader) : clock_(clock), loader_(loader) {}

// Only the converting phase needs this: in the two stopping phases waitForStop() has already told
// a running converter to stop.
ModelConversion::~ModelConversion() {
    // Nobody is left to wait for it, but the converter need not go on working.
    if (phase_ == Phase::converting && library_) library_->itfStopProcess();
}

// Returns false only when busy, and then onDone is not called. Other failures return true and
// arrive through onDone, which can run before convert() returns.
bool ModelConversion::convert(const std::string& path, const std::string& elementName, long long listSize,
                              ProgressCallback onProgress, DoneCallback onDone) {
    if (isBusy()) {
        logLine("ModelConversion: ERROR a conversion is under way; " + path + " not started");
        return false;
    }
    Job job{path, elementName, 0, std::move(onProgress), std::move(onDone)};

    if (const auto problem = modelFileProblem(path)) {
        logLine(kLogPrefix + "error in opening the file or parsing json file: " + *problem);
        fail(std::move(job), "generic error.");
        return true;
    }
    std::string libraryError;
    // A failed load leaves library_ null, which waitForStop() treats as already stopped.
    library_ = loader_.converterLibrary(libraryError);
    if (!library_) {
        logLine(kLogPrefix + "the converter library cannot be used: " + libraryError);
        fail(std::move(job), "generic error.");
        return true;
    }
    job.exportLength = library_->itfGetExportLength();
    if (job.exportLength != listSize) {
        logLine(kLogPrefix + "getExportLength (" + std::to_string(job.exportLength) +
                ") Differs from node.itemSize ( " + std::to_string(listSize) + ").");
        fail(std::move(job), "generic error.");
        return true;
    }

    // The converter holds one model: whatever it still runs goes first.
    job_ = std::move(job);
    // Set before the wait, because waitForStop() calls back at once when the converter is idle,
    // and afterEarlierStopped() reads the phase.
    phase_ = Phase::stoppingEarlier;
    waitForStop([this](bool stopped) { afterEarlierStopped(stopped); });
    return true;
}

void ModelConversion::stopCapture(StoppedCallback onStopped) {
    if (!onStopped) onStopped = [](bool) {};
    switch (phase_) {
        case Phase::idle:
            waitForStop(std::move(onStopped));
            return;
        case Phase::stoppingEarlier:
            // Already waiting for the converter; the conversion will not start.
            phase_ = Phase::stoppingOnRequest;
            // The callback queued by convert() is ahead of this one, so the job ends as stopped
            // before onStopped is called.
            waitForStop(std::move(onStopped));
            return;
        case Phase::converting:
            phase_ = Phase::stoppingOnRequest;
            pollTimer_.reset();
            if (job_->onProgress) job_->onProgress(std::nullopt);
            // Queued first so that the job's onDone comes before onStopped. The job ends as
            // stopped even if the converter outlasts the time limit; the next convert() then waits
            // for it again.
            waitForStop([this](bool) { endJob({ModelConversionOutcome::stopped, {}}); });
            waitForStop(std::move(onStopped));
            return;
        case Phase::stoppingOnRequest:
            waitForStop(std::move(onStopped));
            return;
    }
}

// For jobs not yet stored in job_: phase_ stays as it is, and the reason goes only to the log.
void ModelConversion::fail(Job job, const std::string& reason) {
    logLine(kLogPrefix + reason);
    if (job.onDone) job.onDone({ModelConversionOutcome::failed, {}});
}

void ModelConversion::afterEarlierStopped(bool stopped) {
    // Tested before `stopped`, so a requested stop is reported as stopped and not as failed, even
    // after a timeout.
    if (phase_ == Phase::stoppingOnRequest) {
        endJob({ModelConversionOutcome::stopped, {}});
        return;
    }
    if (!stopped) {
        // Loading another model into a converter that is still busy is not safe.
        logLine(kLogPrefix + "error in loading NAM model: the converter is still busy with an earlier model");
        endJob({ModelConversionOutcome::failed, {}});
        return;
    }
    startConverting();
}

void ModelConversion::startConverting() {
    // A path with a zero byte in it would reach the converter cut short.
    const bool loaded = job_->path.find('\0') == std::string::npos && library_->itfLoadModel(job_->path.c_str()) != 0;
    if (!loaded) {
        logLine(kLogPrefix + "error in loading NAM model");
        endJob({ModelConversionOutcome::failed, {}});
        return;
    }
    phase_ = Phase::converting;
    if (job_->onProgress) job_->onProgress(card(0.0));
    library_->itfStartCaptureProcess();
    poll();
}

void ModelConversion::poll() {
    if (library_->itfCaptureIsRunning() == 0) {
        finishConverting();
        return;
    }
    // The library counts in percent: 37 becomes 0.37, and 130 is held at 1.0.
    const double progress = std::clamp(library_->itfGetProcessProgress() / 100.0, 0.0, 1.0);
    if (job_->onProgress) job_->onProgress(card(progress));
    if (!pollTimer_) pollTimer_ = clock_.startPeriodic(kPollInterval, [this] { poll(); });
}

void ModelConversion::finishConverting() {
    pollTimer_.reset();
    // An empty progress takes back the card shown since startConverting(), before the outcome is
    // known.
    if (job_->onProgress) job_->onProgress(std::nullopt);
    if (library_->itfGetResults() == 0) {
        logLine(kLogPrefix + "error NAM conversion process");
        endJob({ModelConversionOutcome::failed, {}});
        return;
    }
    std::string bytes(static_cast<std::size_t>(job_->exportLength), '\0');
    for (int index = 0; index < job_->exportLength; ++index)
        bytes[static_cast<std::size_t>(index)] = static_cast<char>(library_->itfGetExportByte(index) & 0xFF);
    endJob({ModelConversionOutcome::converted, toLowerHex(bytes)});
}

void ModelConversion::waitForStop(StoppedCallback then) {
    stopWaiters_.push_back(std::move(then));
    // stopTimer_ doubles as the mark of a wait in progress, so the converter is told to stop once
    // per wait and later callers don't extend the limit.
    if (stopTimer_) return;  // joins the wait under way
    if (!library_ || library_->itfCaptureIsRunning() == 0) {
        endStopWait(true);
        return;
    }
    library_->itfStopProcess();
    stopSince_ = clock_.now();
    stopTimer_ = clock_.startPeriodic(kStopPollInterval, [this] { checkStopped(); });
}

void ModelConversion::checkStopped() {
    // Tested before the limit, so a converter found stopped on the last tick still counts as
    // stopped.
    if (library_->itfCaptureIsRunning() == 0) {
        endStopWait(true);
    } else if (clock_.now() - stopSince_ >= kStopLimit) {
        logLine("ModelConversion: ERROR the converter did not stop within " + std::to_string(kStopLimit) + " ms");
        endStopWait(false);
    }
}

void ModelConversion::endStopWait(bool stopped) {
    stopTimer_.reset();
    // The list is taken out first: a callback may call waitForStop() again, which would otherwise
    // change the vector during the loop.
    auto waiters = std::exchange(stopWaiters_, {});
    for (auto& waiter : waiters) waiter(stopped);
}

void ModelConversion::endJob(ModelConversionResult result) {
    pollTimer_.reset();
    phase_ = Phase::idle;
    // The job is moved out and the phase is idle before onDone runs, so the callback finds no job
    // under way and its own captures stay alive during the call.
    auto job = std::exchange(job_, std::nullopt);
    if (job && job->onDone) job->onDone(result);
}

ProcessDescriptor ModelConversion::card(double progress) const {
    return {"NAM file importing", job_->elementName, "tips_and_updates", progress};
}

}  // namespace ferlo
