/*
 * Turns a seed colour and a brightness into a set of named colours for QML. Setting a scheme
 * fetches it from a program-wide cache and copies its roles into the property map, while two small
 * converters go between packed 0xAARRGGBB numbers and colour objects.
 */
#include "ui/color_scheme_object.h"

#include "tree/color.h"
#include "ui/theme/color_scheme.h"

#include <map>
#include <utility>

namespace ferlo {


QColor qColorFromArgb(std::uint32_t argb) {
    return QColor::fromRgba(static_cast<QRgb>(argb));
}

std::uint32_t argbOf(const Color& colour) {
    // Channels are widened before the shift: FF, A2, 57 and 4F give 0xFFA2574F.
    return (std::uint32_t{colour.alpha} << 24) | (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) |
           std::uint32_t{colour.blue};
}

const ColorScheme& cachedColorScheme(std::uint32_t seedArgb, bool dark) {
    // A std::map never moves its elements, so references handed out stay valid as schemes are
    // added.
    static std::map<std::pair<std::uint32_t, bool>, ColorScheme> schemes;
    const auto key = std::make_pair(seedArgb, dark);
    auto found = schemes.find(key);
    if (found == schemes.end()) found = schemes.emplace(key, colorSchemeFromSeed(seedArgb, dark)).first;
    return found->second;
}

ColorSchemeObject::ColorSchemeObject(QObject* parent) : QQmlPropertyMap(this, parent) {
    setScheme(0xFFA2574F, false);
}

void ColorSchemeObject::setScheme(std::uint32_t seedArgb, bool dark) {
    // Without set_, a first call with seed 0 and light would match the defaults and leave the map
    // empty.
    if (set_ && seed_ == seedArgb && dark_ == dark) return;
    set_ = true;
    seed_ = seedArgb;
    dark_ = dark;
    const ColorScheme& scheme = cachedColorScheme(seedArgb, dark);
    for (const ColorRole& role : colorSchemeRoles()) {
        const QString name = QString::fromLatin1(role.name.data(), static_cast<qsizetype>(role.name.size()));
        const QColor colour = qColorFromArgb(scheme.*role.member);
        if (value(name) != QVariant(colour)) insert(name, colour);
    }
    insert("seed", qColorFromArgb(seedArgb));
    insert("dark", dark);
}

}  // namespace ferlo
