/*
 * Turns one seed colour into the full set of theme colours. A single table ties each ColorScheme
 * field to its name and to the rule that computes it. colorSchemeFromSeed builds the palettes from
 * the seed and walks the table to fill the struct, while colorSchemeRoles exposes the same table
 * to callers. A new role therefore needs both a struct field and a table entry.
 */
#include "ui/theme/color_scheme.h"

#include "ui/theme/dynamic_scheme.h"
#include "ui/theme/hct.h"
#include "ui/theme/material_dynamic_colors.h"

#include <array>

namespace ferlo {

namespace {

namespace md = material_dynamic_colors;

// One token supplies the name string, the member pointer and the address of the rule, so the three
// cannot disagree; md must have an object named exactly like the field.
#define FERLO_ROLE(field) \
    ColorRole { #field, &ColorScheme::field, &md::field }

// Keep the declaration order of ColorScheme, which colorSchemeRoles promises.
constexpr std::array kRoles{
    FERLO_ROLE(primary),
    FERLO_ROLE(onPrimary),
    FERLO_ROLE(primaryContainer),
    FERLO_ROLE(onPrimaryContainer),
    FERLO_ROLE(secondary),
    FERLO_ROLE(onSecondary),
    FERLO_ROLE(secondaryContainer),
    FERLO_ROLE(onSecondaryContainer),
    FERLO_ROLE(tertiary),
    FERLO_ROLE(onTertiary),
    FERLO_ROLE(tertiaryContainer),
    FERLO_ROLE(onTertiaryContainer),
    FERLO_ROLE(error),
    FERLO_ROLE(onError),
    FERLO_ROLE(errorContainer),
    FERLO_ROLE(onErrorContainer),
    FERLO_ROLE(surface),
    FERLO_ROLE(onSurface),
    FERLO_ROLE(onSurfaceVariant),
    FERLO_ROLE(surfaceVariant),
    FERLO_ROLE(surfaceDim),
    FERLO_ROLE(surfaceBright),
    FERLO_ROLE(surfaceContainerLowest),
    FERLO_ROLE(surfaceContainerLow),
    FERLO_ROLE(surfaceContainer),
    FERLO_ROLE(surfaceContainerHigh),
    FERLO_ROLE(surfaceContainerHighest),
    FERLO_ROLE(outline),
    FERLO_ROLE(outlineVariant),
    FERLO_ROLE(inverseSurface),
    FERLO_ROLE(inverseOnSurface),
    FERLO_ROLE(inversePrimary),
    FERLO_ROLE(shadow),
    FERLO_ROLE(scrim),
    FERLO_ROLE(surfaceTint),
    FERLO_ROLE(background),
    FERLO_ROLE(onBackground),
};

#undef FERLO_ROLE

// Every field listed exactly once.
static_assert(kRoles.size() * sizeof(std::uint32_t) == sizeof(ColorScheme));

}  // namespace

ColorScheme colorSchemeFromSeed(std::uint32_t seedArgb, bool dark) {
    const DynamicScheme scheme = tonalSpotScheme(Hct::fromArgb(seedArgb), dark);
    ColorScheme colors{};
    for (const ColorRole& role : kRoles) colors.*role.member = role.color->getArgb(scheme);
    return colors;
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const ColorRole> colorSchemeRoles() { return kRoles; }

}  // namespace ferlo
