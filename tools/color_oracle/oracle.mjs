// Reference Material 3 tonal-spot schemes, for comparing with the C++ theme.
// Usage: node oracle.mjs SEED... (hex ARGB such as 0xFFA2574F, #A2574F or A2574F)
// Prints {"0xAARRGGBB": {"light": {role: "0xAARRGGBB", ...}, "dark": {...}}, ...}.
import { argbFromHex, Hct, MaterialDynamicColors, SchemeTonalSpot } from '@material/material-color-utilities';

// The roles of the application's ColorScheme, by their MaterialDynamicColors name.
const ROLES = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer',
  'secondary', 'onSecondary', 'secondaryContainer', 'onSecondaryContainer',
  'tertiary', 'onTertiary', 'tertiaryContainer', 'onTertiaryContainer',
  'error', 'onError', 'errorContainer', 'onErrorContainer',
  'surface', 'onSurface', 'onSurfaceVariant', 'surfaceVariant',
  'surfaceDim', 'surfaceBright', 'surfaceContainerLowest', 'surfaceContainerLow', 'surfaceContainer',
  'surfaceContainerHigh', 'surfaceContainerHighest',
  'outline', 'outlineVariant', 'inverseSurface', 'inverseOnSurface', 'inversePrimary',
  'shadow', 'scrim', 'surfaceTint', 'background', 'onBackground',
];

function hex32(argb) {
  return '0x' + (argb >>> 0).toString(16).toUpperCase().padStart(8, '0');
}

function parseSeed(text) {
  const digits = text.replace(/^(0x|#)/i, '');
  if (!/^([0-9a-f]{6}|[0-9a-f]{8})$/i.test(digits)) {
    throw new Error(`not a hex ARGB colour: ${text}`);
  }
  return argbFromHex(digits);
}

function scheme(seed, isDark) {
  const s = new SchemeTonalSpot(Hct.fromInt(seed), isDark, 0.0);
  const roles = {};
  for (const role of ROLES) {
    roles[role] = hex32(MaterialDynamicColors[role].getArgb(s));
  }
  return roles;
}

const seeds = process.argv.slice(2);
if (seeds.length === 0) {
  process.stderr.write('usage: node oracle.mjs SEED...\n');
  process.exit(2);
}
const out = {};
try {
  for (const text of seeds) {
    const seed = parseSeed(text);
    out[hex32(seed)] = { light: scheme(seed, false), dark: scheme(seed, true) };
  }
} catch (e) {
  process.stderr.write(`oracle: ${e.message}\n`);
  process.exit(2);
}
process.stdout.write(JSON.stringify(out, null, 1) + '\n');
