#include "platform/user_folders.h"

#include <QStandardPaths>

namespace ferlo {

std::string documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

}  // namespace ferlo
