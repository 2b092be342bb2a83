// Renders the hand-written SVG artwork in assets/src/ to the PNG and ICO files the application ships.
//
//   ferlo-render-artwork png IN.svg OUT.png WIDTH [HEIGHT]
//       HEIGHT defaults to WIDTH scaled by the drawing's own aspect ratio.
//   ferlo-render-artwork ico OUT.ico SIZE=IN.svg [SIZE=IN.svg ...]
//       one square image per SIZE (1..256), each drawn from its own SVG so that the small sizes can use a
//       simplified drawing.
//
// Every image is drawn on a transparent background with antialiasing and saved straight (not premultiplied).

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

void fail(const QString& message) {
    std::fprintf(stderr, "ferlo-render-artwork: %s\n", qPrintable(message));
}

std::optional<int> parseSize(const QString& text, int max) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > max) return std::nullopt;
    return value;
}

// Draws the SVG into a width x height image; height 0 means "keep the drawing's aspect ratio".
std::optional<QImage> renderSvg(const QString& svgPath, int width, int height) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        fail(QStringLiteral("%1: not a valid SVG drawing").arg(svgPath));
        return std::nullopt;
    }
    if (height == 0) {
        const QRectF box = renderer.viewBoxF();
        if (box.width() <= 0 || box.height() <= 0) {
            fail(QStringLiteral("%1: the drawing has no size; give the height explicitly").arg(svgPath));
            return std::nullopt;
        }
        height = std::max(1, static_cast<int>(std::lround(width * box.height() / box.width())));
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Writes through QSaveFile so that a failed run never leaves a half-written asset behind.
bool writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        fail(QStringLiteral("%1: cannot write: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

std::optional<QByteArray> encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        fail(QStringLiteral("cannot encode %1: %2").arg(QString::fromLatin1(format), writer.errorString()));
        return std::nullopt;
    }
    return bytes;
}

int runPng(const QStringList& args) {
    if (args.size() < 3 || args.size() > 4) {
        fail(QStringLiteral("usage: png IN.svg OUT.png WIDTH [HEIGHT]"));
        return 2;
    }
    const auto width = parseSize(args[2], 8192);
    const auto height = args.size() == 4 ? parseSize(args[3], 8192) : std::optional<int>(0);
    if (!width || !height) {
        fail(QStringLiteral("the width and height must be whole numbers from 1 to 8192"));
        return 2;
    }
    const auto image = renderSvg(args[0], *width, *height);
    if (!image) return 1;
    const auto png = encode(*image, "png");
    if (!png) return 1;
    return writeFile(args[1], *png) ? 0 : 1;
}

// One image of an icon file: the fields of its directory entry (all but the offset) and its data.
struct IconEntry {
    int size = 0;
    std::uint8_t colorCount = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 32;
    QByteArray data;
};

std::uint16_t readLe16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t readLe32(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint32_t>(readLe16(bytes, at)) | static_cast<std::uint32_t>(readLe16(bytes, at + 2)) << 16;
}

void appendLe16(QByteArray& bytes, std::uint16_t value) {
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>(value >> 8));
}

void appendLe32(QByteArray& bytes, std::uint32_t value) {
    appendLe16(bytes, static_cast<std::uint16_t>(value & 0xffff));
    appendLe16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// Qt's "ico" writer puts exactly one image in a file, so each small size is encoded on its own (as the classic
// bitmap entry every loader reads) and its single entry lifted out of that file.
std::optional<IconEntry> bitmapEntry(const QImage& image) {
    const auto file = encode(image, "ico");
    if (!file) return std::nullopt;
    constexpr qsizetype headerSize = 6;
    constexpr qsizetype entrySize = 16;
    if (file->size() < headerSize + entrySize || readLe16(*file, 2) != 1 || readLe16(*file, 4) != 1) {
        fail(QStringLiteral("the ico encoder returned an unexpected file"));
        return std::nullopt;
    }
    const qsizetype entry = headerSize;
    const std::uint32_t length = readLe32(*file, entry + 8);
    const std::uint32_t offset = readLe32(*file, entry + 12);
    if (offset > static_cast<std::uint64_t>(file->size()) || length > file->size() - offset) {
        fail(QStringLiteral("the ico encoder returned an entry outside its file"));
        return std::nullopt;
    }
    IconEntry result;
    result.size = image.width();
    result.colorCount = static_cast<std::uint8_t>((*file)[entry + 2]);
    result.planes = readLe16(*file, entry + 4);
    result.bitCount = readLe16(*file, entry + 6);
    result.data = file->mid(offset, length);

    // Qt leaves the padding at the end of each mask row uninitialised, so the same drawing gave a different file
    // on every run, with stray memory in it. The mask is rebuilt whole: a set bit marks a fully transparent pixel,
    // rows bottom up like the colours above it.
    const qsizetype w = image.width();
    const qsizetype h = image.height();
    const qsizetype stride = (w + 31) / 32 * 4;
    const qsizetype maskAt = 40 + w * h * 4;
    if (result.bitCount != 32 || readLe32(result.data, 0) != 40 || result.data.size() != maskAt + stride * h) {
        fail(QStringLiteral("the ico encoder returned an unexpected bitmap layout"));
        return std::nullopt;
    }
    QByteArray mask(stride * h, '\0');
    for (qsizetype row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(h - 1 - row)));
        for (qsizetype x = 0; x < w; ++x) {
            if (qAlpha(line[x]) != 0) continue;
            char& bits = mask[row * stride + x / 8];
            bits = static_cast<char>(bits | 0x80 >> x % 8);
        }
    }
    result.data.replace(maskAt, mask.size(), mask);
    return result;
}

// A PNG stored as it is: the usual form for the 256 px image, and the fallback when Qt has no ico plugin.
std::optional<IconEntry> pngEntry(const QImage& image) {
    const auto png = encode(image, "png");
    if (!png) return std::nullopt;
    IconEntry result;
    result.size = image.width();
    result.data = *png;
    return result;
}

QByteArray assembleIco(const std::vector<IconEntry>& entries) {
    constexpr std::uint32_t headerSize = 6;
    constexpr std::uint32_t entrySize = 16;
    QByteArray out;
    appendLe16(out, 0);  // reserved
    appendLe16(out, 1);  // type: icon
    appendLe16(out, static_cast<std::uint16_t>(entries.size()));
    std::uint32_t offset = headerSize + entrySize * static_cast<std::uint32_t>(entries.size());
    for (const IconEntry& e : entries) {
        // A dimension of 256 does not fit the byte and is written as 0.
        const auto dimension = static_cast<char>(e.size >= 256 ? 0 : e.size);
        out.append(dimension);
        out.append(dimension);
        out.append(static_cast<char>(e.colorCount));
        out.append('\0');
        appendLe16(out, e.planes);
        appendLe16(out, e.bitCount);
        appendLe32(out, static_cast<std::uint32_t>(e.data.size()));
        appendLe32(out, offset);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const IconEntry& e : entries) out.append(e.data);
    return out;
}

int runIco(const QStringList& args) {
    if (args.size() < 2) {
        fail(QStringLiteral("usage: ico OUT.ico SIZE=IN.svg [SIZE=IN.svg ...]"));
        return 2;
    }
    const bool haveIcoWriter = QImageWriter::supportedImageFormats().contains("ico");
    std::vector<IconEntry> entries;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const qsizetype sep = args[i].indexOf(QLatin1Char('='));
        const auto size = sep > 0 ? parseSize(args[i].left(sep), 256) : std::nullopt;
        if (!size) {
            fail(QStringLiteral("%1: expected SIZE=IN.svg with SIZE from 1 to 256").arg(args[i]));
            return 2;
        }
        const bool duplicate = std::any_of(entries.begin(), entries.end(),
                                           [&](const IconEntry& e) { return e.size == *size; });
        if (duplicate) {
            fail(QStringLiteral("size %1 is given twice").arg(*size));
            return 2;
        }
        const auto image = renderSvg(args[i].mid(sep + 1), *size, *size);
        if (!image) return 1;
        auto entry = haveIcoWriter && *size < 256 ? bitmapEntry(*image) : pngEntry(*image);
        if (!entry) return 1;
        entries.push_back(std::move(*entry));
    }
    std::sort(entries.begin(), entries.end(), [](const IconEntry& a, const IconEntry& b) { return a.size < b.size; });
    return writeFile(args[0], assembleIco(entries)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing is shown: the offscreen platform lets this run on build machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = QGuiApplication::arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("png")) return runPng(args);
    if (command == QLatin1String("ico")) return runIco(args);
    fail(QStringLiteral("usage:\n  ferlo-render-artwork png IN.svg OUT.png WIDTH [HEIGHT]\n"
                        "  ferlo-render-artwork ico OUT.ico SIZE=IN.svg [SIZE=IN.svg ...]"));
    return 2;
}
