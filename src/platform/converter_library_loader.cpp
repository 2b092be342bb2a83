/*
 * Finds a shared library in one folder, binds its eight functions and hands them out as one
 * ModelConverterLibrary object. converterLibrary() goes through stages: a check of the path, the
 * load, the resolving of the exports into a table, and then a LoadedConverter that forwards its
 * virtual calls through that table. Members are set only after full success, so a failed attempt
 * leaves the loader as it was and the next call starts again from the path check. After a success,
 * later calls get the same object back.
 */
#include "platform/converter_library_loader.h"

#include "memory/converter_exports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace ferlo {
namespace {

// The pointers start null and are filled by resolve(). LoadedConverter calls them without a null
// check, so a table may reach it only when no name is missing.
struct ConverterExports {
    ItfLoadModel loadModel = nullptr;
    ItfStartCaptureProcess startCaptureProcess = nullptr;
    ItfCaptureIsRunning captureIsRunning = nullptr;
    ItfGetProcessProgress getProcessProgress = nullptr;
    ItfGetResults getResults = nullptr;
    ItfGetExportLength getExportLength = nullptr;
    ItfGetExportByte getExportByte = nullptr;
    ItfStopProcess stopProcess = nullptr;
};

class LoadedConverter final : public ModelConverterLibrary {
public:
    explicit LoadedConverter(const ConverterExports& exports) : f_(exports) {}
    int itfLoadModel(const char* path) override { return f_.loadModel(path); }
    int itfStartCaptureProcess() override { return f_.startCaptureProcess(); }
    int itfCaptureIsRunning() override { return f_.captureIsRunning(); }
    int itfGetProcessProgress() override { return f_.getProcessProgress(); }
    int itfGetResults() override { return f_.getResults(); }
    int itfGetExportLength() override { return f_.getExportLength(); }
    unsigned int itfGetExportByte(int index) override { return f_.getExportByte(index); }
    void itfStopProcess() override { f_.stopProcess(); }

private:
    ConverterExports f_;
};

// Resolves `name` into `slot`, or adds the name to `missing`.
template <typename Function>
void resolve(QLibrary& library, const char* name, Function& slot, QStringList& missing) {
    // QLibrary::resolve gives null for a name the library does not export. The cast trusts the
    // slot's type, so each ITF type must match the real signature of the function.
    slot = reinterpret_cast<Function>(library.resolve(name));
    if (!slot) missing << QString::fromLatin1(name);
}

}  // namespace

ConverterLibraryLoader::ConverterLibraryLoader(QString folder) : folder_(std::move(folder)) {}

// The library is left loaded: code of it may still be on the way out of a call.
ConverterLibraryLoader::~ConverterLibraryLoader() = default;

QString ConverterLibraryLoader::libraryFileName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("ostrel.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libostrel.dylib");
#else
    return QStringLiteral("libostrel.so");
#endif
}

QString ConverterLibraryLoader::libraryPath() const { return QDir(folder_).absoluteFilePath(libraryFileName()); }

// The returned object belongs to the loader and is valid only as long as the loader lives. On
// null, `error` holds the reason; on success it is left untouched.
ModelConverterLibrary* ConverterLibraryLoader::converterLibrary(std::string& error) {
    if (converter_) return converter_.get();
    const QString path = libraryPath();
    // The empty folder needs its own test: QDir reads an empty path as the working folder, so a
    // library lying there would otherwise be accepted.
    if (folder_.isEmpty() || !QFileInfo(path).isFile()) {
        error = "no converter library at " + path.toStdString();
        return nullptr;
    }
    // Held locally until the exports are checked. Destroying a QLibrary does not unload its code,
    // which is why the path for missing exports calls unload() itself.
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        error =
            "the converter library " + path.toStdString() + " does not load: " + library->errorString().toStdString();
        return nullptr;
    }
    ConverterExports exports;
    QStringList missing;
    resolve(*library, "itfLoadModel", exports.loadModel, missing);
    resolve(*library, "itfStartCaptureProcess", exports.startCaptureProcess, missing);
    resolve(*library, "itfCaptureIsRunning", exports.captureIsRunning, missing);
    resolve(*library, "itfGetProcessProgress", exports.getProcessProgress, missing);
    resolve(*library, "itfGetResults", exports.getResults, missing);
    resolve(*library, "itfGetExportLength", exports.getExportLength, missing);
    resolve(*library, "itfGetExportByte", exports.getExportByte, missing);
    resolve(*library, "itfStopProcess", exports.stopProcess, missing);
    // All eight names are tried before this test, so one message lists every gap, for example
    // "lacks itfGetResults, itfStopProcess".
    if (!missing.isEmpty()) {
        error = "the converter library " + path.toStdString() + " lacks " +
                missing.join(QStringLiteral(", ")).toStdString();
        // Nothing of it ran: let it go, so that a corrected file can be loaded later.
        library->unload();
        return nullptr;
    }
    library_ = std::move(library);
    converter_ = std::make_unique<LoadedConverter>(exports);
    return converter_.get();
}

// applicationDirPath() needs the QCoreApplication object, so call this only after that has been
// created.
std::unique_ptr<ConverterLibraryLoader> programFolderConverterLoader() {
    return std::make_unique<ConverterLibraryLoader>(QCoreApplication::applicationDirPath());
}

}  // namespace ferlo
