// A converter library that offers only two of the eight exports.
#include "memory/converter_exports.h"

extern "C" {
__attribute__((visibility("default"))) int FERLO_CONVERTER_CALL itfLoadModel(const char*) { return 1; }
__attribute__((visibility("default"))) int FERLO_CONVERTER_CALL itfGetExportLength() { return 16384; }
}
