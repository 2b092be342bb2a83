#pragma once

#include <string>

namespace ferlo {

// The model converter as the application uses it: the eight functions of the
// native library (see converter_exports.h for what each one means). The real
// one is a loaded library; tests script their own.
class ModelConverterLibrary {
public:
    virtual ~ModelConverterLibrary() = default;
    virtual int itfLoadModel(const char* path) = 0;
    virtual int itfStartCaptureProcess() = 0;
    virtual int itfCaptureIsRunning() = 0;
    virtual int itfGetProcessProgress() = 0;
    virtual int itfGetResults() = 0;
    virtual int itfGetExportLength() = 0;
    virtual unsigned int itfGetExportByte(int index) = 0;
    virtual void itfStopProcess() = 0;
};

// Gives the converter when a model is first converted, and the same one ever
// after: a library stays loaded once opened.
class ModelConverterLoader {
public:
    virtual ~ModelConverterLoader() = default;
    // None when the library cannot be had; `error` then says why.
    virtual ModelConverterLibrary* converterLibrary(std::string& error) = 0;
};

}  // namespace ferlo
