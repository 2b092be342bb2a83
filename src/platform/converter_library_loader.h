#pragma once

#include "memory/model_converter_library.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <string>

namespace ferlo {

// Opens the model-converter library from one folder only, by its full path,
// never through the platform's library search (which would take whatever
// library of that name a user's path or the working folder offers). It is
// opened when first asked for and stays loaded for the rest of the process.
class ConverterLibraryLoader final : public ModelConverterLoader {
public:
    explicit ConverterLibraryLoader(QString folder);
    ~ConverterLibraryLoader() override;

    // "ostrel.dll" on Windows, "libostrel.so" on Linux.
    static QString libraryFileName();
    QString libraryPath() const;

    // None when the file is missing, does not load, or lacks any of the
    // eight exports; `error` then names the file and what is wrong.
    ModelConverterLibrary* converterLibrary(std::string& error) override;

private:
    QString folder_;
    std::unique_ptr<QLibrary> library_;
    std::unique_ptr<ModelConverterLibrary> converter_;
};

// The loader for the running program: the library beside the program file.
std::unique_ptr<ConverterLibraryLoader> programFolderConverterLoader();

}  // namespace ferlo
