#pragma once

#include <QColor>
#include <QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace ferlo {

struct Color;
struct ColorScheme;

// One Material colour scheme for QML: every role by its name
// (`scheme.primary`, `scheme.surfaceContainerLowest`, ...), plus the seed and
// the brightness it was made for.
class ColorSchemeObject : public QQmlPropertyMap {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ColorSchemeObject(QObject* parent = nullptr);
    // Sets every role; unchanged roles do not notify.
    void setScheme(std::uint32_t seedArgb, bool dark);

private:
    std::uint32_t seed_ = 0;
    bool dark_ = false;
    bool set_ = false;
};

// Schemes are computed once per seed and brightness and kept: devices share colours.
const ColorScheme& cachedColorScheme(std::uint32_t seedArgb, bool dark);

QColor qColorFromArgb(std::uint32_t argb);
std::uint32_t argbOf(const Color& colour);

}  // namespace ferlo
