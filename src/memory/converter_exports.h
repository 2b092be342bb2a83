#pragma once

// The eight functions a model-converter library exports, by name, with C
// linkage and the platform's calling convention for library exports. The
// loader resolves them under these names; a library built here declares
// itself with the same types so the two cannot drift apart.

#if defined(_WIN32) && !defined(_WIN64)
#define FERLO_CONVERTER_CALL __stdcall
#else
#define FERLO_CONVERTER_CALL
#endif

extern "C" {
// Loads the model file at `path` (zero-terminated UTF-8); non-zero on success.
using ItfLoadModel = int(FERLO_CONVERTER_CALL*)(const char* path);
// Starts converting the loaded model; the result means nothing.
using ItfStartCaptureProcess = int(FERLO_CONVERTER_CALL*)();
// Non-zero while a conversion runs.
using ItfCaptureIsRunning = int(FERLO_CONVERTER_CALL*)();
// Progress of the conversion in percent, 0 to 100.
using ItfGetProcessProgress = int(FERLO_CONVERTER_CALL*)();
// Non-zero when the finished conversion succeeded.
using ItfGetResults = int(FERLO_CONVERTER_CALL*)();
// Bytes in a converted model; fixed by the converter, valid before any model is loaded.
using ItfGetExportLength = int(FERLO_CONVERTER_CALL*)();
// Byte `index` (0 … export length − 1) of the converted model, 0 to 255.
using ItfGetExportByte = unsigned int(FERLO_CONVERTER_CALL*)(int index);
// Asks a running conversion to stop.
using ItfStopProcess = void(FERLO_CONVERTER_CALL*)();
}
