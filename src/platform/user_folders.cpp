/*
 * Asks Qt for the user's documents and downloads folders; an empty downloads answer falls back to
 * documents, which may be empty too.
 */
#include "platform/user_folders.h"

#include <QStandardPaths>

namespace ferlo {

std::string documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

std::string getSystemDownloadPath() {
    const auto downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
    return downloads.empty() ? documentsFolder() : downloads;
}

}  // namespace ferlo
