// Generates every picture and sound under assets/ from code, so the shipped
// files can be rebuilt byte for byte. Nothing here reads the clock or an
// unseeded random source: all noise comes from an integer hash of fixed seeds.
//
// Usage: make_assets OUTPUT_DIR

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <gif_lib.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    std::uint8_t r, g, b;
};

std::string outDir;

std::string outPath(const char* name)
{
    return outDir + "/" + name;
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "make_assets: %s\n", what.c_str());
    std::exit(1);
}

int clampByte(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// A small integer hash (good avalanche, no state) is the only source of
// randomness, so the output never depends on a library's generator.
std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Uniform value in [-1, 1] for an integer lattice point and a seed.
double latticeValue(int ix, int iy, std::uint32_t seed)
{
    std::uint32_t h = hash32(static_cast<std::uint32_t>(ix) * 0x9e3779b1U ^
                             hash32(static_cast<std::uint32_t>(iy) + seed * 0x85ebca6bU));
    return (h & 0xffffff) / double(0xffffff) * 2.0 - 1.0;
}

double smoothstep01(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Smoothly interpolated value noise on a lattice of `cells` by `cells` cells
// that wraps around, so a picture built from it tiles without a seam. The
// coordinates u and v run over [0, 1) for one period.
double periodicNoise(double u, double v, int cells, std::uint32_t seed)
{
    double fx = u * cells;
    double fy = v * cells;
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    double tx = smoothstep01(fx - x0);
    double ty = smoothstep01(fy - y0);
    auto wrap = [cells](int i) { return ((i % cells) + cells) % cells; };
    double a = latticeValue(wrap(x0), wrap(y0), seed);
    double b = latticeValue(wrap(x0 + 1), wrap(y0), seed);
    double c = latticeValue(wrap(x0), wrap(y0 + 1), seed);
    double d = latticeValue(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Writes a single-frame GIF89a whose Graphics Control Extension names
// `transparentIndex` as the transparent colour. The palette is padded to a
// power of two with copies of its first entry, as the format requires.
void writeGif(const std::string& path, int width, int height, std::vector<Rgb> palette, int transparentIndex,
              const std::vector<std::uint8_t>& pixels)
{
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    if (size > 256)
        fail("GIF palette too large for " + path);
    while (static_cast<int>(palette.size()) < size)
        palette.push_back(palette.front());

    std::vector<GifColorType> colors(size);
    for (int i = 0; i < size; ++i)
        colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};

    // giflib would create the file readable by its owner only; open it here
    // so it gets the usual permissions from the umask.
    std::remove(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        fail("cannot create " + path);
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif)
        fail("cannot create " + path + ": " + GifErrorString(error));
    EGifSetGifVersion(gif, true);

    ColorMapObject* map = GifMakeMapObject(size, colors.data());
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR)
        fail("cannot write screen descriptor of " + path);

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = 0;
    gcb.TransparentColor = transparentIndex;
    GifByteType ext[4];
    std::size_t extLen = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) == GIF_ERROR)
        fail("cannot write graphics control extension of " + path);

    if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
        fail("cannot write image descriptor of " + path);
    std::vector<GifPixelType> row(width);
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row.begin());
        if (EGifPutLine(gif, row.data(), width) == GIF_ERROR)
            fail("cannot write pixels of " + path);
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        fail("cannot finish " + path + ": " + GifErrorString(error));
}

void saveImage(const QImage& image, const char* name, const char* format, int quality = -1)
{
    QImageWriter writer(QString::fromStdString(outPath(name)), format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        fail(std::string("cannot write ") + name + ": " + writer.errorString().toStdString());
}

void makePaddle()
{
    constexpr int w = 72, h = 16;
    // Index 0 is the bar, 1 its border and 2 the white that the game treats as
    // see-through; the paddle itself is solid, so index 2 is never used.
    std::vector<Rgb> palette{{255, 87, 87}, {177, 0, 0}, {255, 255, 255}};
    std::vector<std::uint8_t> pixels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 1 : 0;
    writeGif(outPath("paddle.gif"), w, h, palette, 2, pixels);
}

void makeBlock()
{
    constexpr int w = 96, h = 16;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int top = y, left = x, bottom = h - 1 - y, right = w - 1 - x;
            // The bevel is two pixels deep. Where a lit edge meets a shaded
            // one the nearer edge wins, and a tie goes to the lit edge, which
            // draws the diagonal mitre in the top-right and bottom-left corners.
            int lit = std::min(top, left);
            int shaded = std::min(bottom, right);
            QRgb colour;
            if (lit < 2 && lit <= shaded) {
                colour = lit == 0 ? qRgb(214, 242, 252) : qRgb(196, 234, 248);
            } else if (shaded < 2) {
                colour = shaded == 0 ? qRgb(3, 14, 84) : qRgb(8, 27, 108);
            } else {
                // Two octaves of soft noise give the face a gentle mottle.
                double u = x / double(w), v = y / double(h);
                double n = 0.65 * periodicNoise(u, v, 16, 11) + 0.35 * periodicNoise(u, v, 32, 12);
                double fine = latticeValue(x, y, 13);
                double t = n * 10.0 + fine * 2.0;
                colour = qRgb(clampByte(109 + t * 0.9), clampByte(152 + t), clampByte(208 + t * 1.1));
            }
            image.setPixel(x, y, colour);
        }
    }
    saveImage(image, "block.jpg", "jpeg", 90);
}

struct Vec3 {
    double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 normalized(Vec3 a)
{
    return a * (1.0 / std::sqrt(dot(a, a)));
}

// Point on the unit sphere for azimuthal-equidistant coordinates around the
// view axis: the distance from the origin is the angle from the viewer. The
// dimple lattice lives in these coordinates, so dimples near the rim come out
// squeezed just as on a real ball.
Vec3 sphereFromPlane(double u, double v)
{
    double theta = std::sqrt(u * u + v * v);
    if (theta < 1e-12)
        return {0, 0, 1};
    double s = std::sin(theta) / theta;
    return {u * s, v * s, std::cos(theta)};
}

// Grey level of the golf ball at a point of the unit disc (y grows downward).
double ballShade(double px, double py)
{
    double pz = std::sqrt(std::max(0.0, 1.0 - px * px - py * py));
    Vec3 p{px, py, pz};
    double theta = std::acos(std::clamp(pz, -1.0, 1.0));
    double rho = std::hypot(px, py);
    double u = rho > 1e-12 ? theta * px / rho : 0.0;
    double v = rho > 1e-12 ? theta * py / rho : 0.0;

    // Nearest centre of a hexagonal lattice with spacing `a`. Rows are offset
    // by half a spacing; checking the two candidate rows finds the nearest.
    constexpr double a = 0.29;
    constexpr double rowStep = a * 0.8660254037844386;
    constexpr double dimpleRadius = 0.115;
    double bestD2 = 1e9, cu = 0, cv = 0;
    int row0 = static_cast<int>(std::floor(v / rowStep));
    for (int row = row0 - 1; row <= row0 + 2; ++row) {
        double offset = (row & 1) ? a * 0.5 : 0.0;
        double colCentre = std::round((u - offset) / a) * a + offset;
        for (int k = -1; k <= 1; ++k) {
            double lu = colCentre + k * a, lv = row * rowStep;
            double d2 = (u - lu) * (u - lu) + (v - lv) * (v - lv);
            if (d2 < bestD2) {
                bestD2 = d2;
                cu = lu;
                cv = lv;
            }
        }
    }

    Vec3 normal = p;
    double occlusion = 1.0;
    double d = std::sqrt(bestD2);
    if (d < dimpleRadius && d > 1e-9) {
        // A dimple is a shallow bowl: its surface normal leans toward the bowl's
        // centre in proportion to the distance from it, so the side facing the
        // light falls into shade and the far side catches it.
        double du = (u - cu) / d, dv = (v - cv) / d;
        constexpr double eps = 1e-4;
        Vec3 outward = normalized(sphereFromPlane(u + du * eps, v + dv * eps) - p);
        double slope = 0.7 * d / dimpleRadius;
        normal = normalized(p - outward * slope);
        occlusion = 0.94 + 0.06 * (d / dimpleRadius);
    }

    const Vec3 light = normalized({-0.55, -0.7, 0.75});
    const Vec3 halfway = normalized(light + Vec3{0, 0, 1});
    double diffuse = std::max(0.0, dot(normal, light));
    double specular = std::pow(std::max(0.0, dot(normal, halfway)), 24.0);
    return (62.0 + 168.0 * diffuse) * occlusion + 40.0 * specular;
}

void makeBall()
{
    constexpr int size = 50;
    constexpr double centre = 24.5, radius = 25.0;
    constexpr int maxGrey = 250;
    constexpr int white = maxGrey + 1;
    // Entries 0..250 are the greys by level and entry 251 is the white of the
    // corners, declared transparent.
    std::vector<Rgb> palette;
    for (int g = 0; g <= maxGrey; ++g)
        palette.push_back({std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)});
    palette.push_back({255, 255, 255});

    std::vector<std::uint8_t> pixels(size * size, white);
    constexpr int sub = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double dx = x - centre, dy = y - centre;
            if (dx * dx + dy * dy > radius * radius)
                continue;
            // Average a 4x4 grid of samples inside the pixel. Samples that fall
            // beyond the rim are pulled back onto it so edge pixels stay shaded.
            double sum = 0;
            for (int j = 0; j < sub; ++j) {
                for (int i = 0; i < sub; ++i) {
                    double sx = (dx + (i + 0.5) / sub - 0.5) / radius;
                    double sy = (dy + (j + 0.5) / sub - 0.5) / radius;
                    double r = std::hypot(sx, sy);
                    if (r > 0.999) {
                        sx *= 0.999 / r;
                        sy *= 0.999 / r;
                    }
                    sum += ballShade(sx, sy);
                }
            }
            pixels[y * size + x] =
                static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(sum / (sub * sub))), 0, maxGrey));
        }
    }
    writeGif(outPath("ball.gif"), size, size, palette, white, pixels);
}

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void makeKnock()
{
    constexpr int rate = 22050;
    constexpr int samples = 3318;
    constexpr std::array<int, 2> onsets{0, 1323};
    constexpr std::array<double, 2> strength{1.0, 0.82};

    std::vector<double> signal(samples, 0.0);
    for (int k = 0; k < 2; ++k) {
        for (int n = onsets[k]; n < samples; ++n) {
            int m = n - onsets[k];
            double t = m / double(rate);
            // The attack rises over half a millisecond from exactly zero, which
            // keeps the first sample silent and the strike free of a hard step.
            double attack = std::min(1.0, t / 0.0005);
            double body = 0.55 * std::exp(-t / 0.013) * std::sin(2 * kPi * 900 * t) +
                          0.32 * std::exp(-t / 0.009) * std::sin(2 * kPi * 1900 * t + 0.4) +
                          0.16 * std::exp(-t / 0.020) * std::sin(2 * kPi * 430 * t) +
                          0.10 * std::exp(-t / 0.005) * std::sin(2 * kPi * 3150 * t + 1.1);
            double click = 0.35 * std::exp(-t / 0.0012) * latticeValue(m, k, 77);
            signal[n] += strength[k] * attack * (body + click);
        }
    }

    // The last 6 ms fade out along a half cosine so the sound ends on silence.
    constexpr int fade = rate * 6 / 1000;
    for (int i = 0; i < fade; ++i) {
        int n = samples - fade + i;
        signal[n] *= 0.5 * (1.0 + std::cos(kPi * (i + 1) / fade));
    }

    double peak = 0;
    for (double s : signal)
        peak = std::max(peak, std::fabs(s));
    const double gain = std::pow(10.0, -3.0 / 20.0) * 32767.0 / peak;

    std::vector<std::uint8_t> wav;
    const std::uint32_t dataBytes = samples * 2;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    putLe(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(wav, 16, 4);       // fmt chunk size
    putLe(wav, 1, 2);        // PCM
    putLe(wav, 1, 2);        // mono
    putLe(wav, rate, 4);     // sample rate
    putLe(wav, rate * 2, 4); // byte rate
    putLe(wav, 2, 2);        // block align
    putLe(wav, 16, 2);       // bits per sample
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putLe(wav, dataBytes, 4);
    for (double s : signal) {
        long v = std::lround(s * gain);
        putLe(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L))), 2);
    }

    std::FILE* f = std::fopen(outPath("knock.wav").c_str(), "wb");
    if (!f || std::fwrite(wav.data(), 1, wav.size(), f) != wav.size() || std::fclose(f) != 0)
        fail("cannot write knock.wav");
}

void makeBackground()
{
    constexpr int size = 108;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double u = x / double(size), v = y / double(size);
            // Every term has a whole number of periods across the tile in both
            // directions, so opposite edges meet without a seam. The noise bends
            // the diagonal streaks a little so they do not look ruled.
            double warp = 0.05 * periodicNoise(u, v, 4, 21);
            double d = u + v + warp;
            double streaks = 0.55 * std::sin(2 * kPi * 2 * d + 0.3) + 0.30 * std::sin(2 * kPi * 5 * d + 1.7) +
                             0.15 * std::sin(2 * kPi * 9 * (d + 0.3 * warp) + 0.9);
            double cloud = 0.6 * periodicNoise(u, v, 6, 22) + 0.4 * periodicNoise(u, v, 12, 23);
            double t = 0.75 * streaks + 0.35 * cloud;
            image.setPixel(x, y, qRgb(clampByte(152 + 15 * t), clampByte(202 + 12 * t), clampByte(251 + 5 * t)));
        }
    }
    saveImage(image, "background.png", "png");
}

// Takes the few painter calls that paintApple makes and writes them down as an
// SVG document, so that the scalable icon is the very drawing of the pixel
// sizes. Gradients and clip paths become definitions that the shapes name.
class SvgPainter {
public:
    void setRenderHint(QPainter::RenderHint) {}
    void scale(double sx, double sy)
    {
        m_scaleX *= sx;
        m_scaleY *= sy;
    }
    void setPen(const QPen& pen) { m_state.pen = pen; }
    void setBrush(const QBrush& brush)
    {
        m_state.brush = brush;
        m_state.fill = brush.gradient() ? "url(#" + defineGradient(*brush.gradient()) + ")" : colour(brush.color());
    }
    void save() { m_saved.push_back(m_state); }
    void restore()
    {
        m_state = m_saved.back();
        m_saved.pop_back();
    }
    void setClipPath(const QPainterPath& path)
    {
        const std::string id = "clip" + std::to_string(++m_lastId);
        m_defs += "<clipPath id=\"" + id + "\"><path d=\"" + pathData(path) + "\"" + fillRule(path, "clip-rule") +
                  "/></clipPath>\n";
        m_state.clip = id;
    }
    void drawPath(const QPainterPath& path)
    {
        m_body += "<path d=\"" + pathData(path) + "\"" + fillRule(path, "fill-rule") + paint() + "/>\n";
    }
    void drawEllipse(QPointF centre, double rx, double ry)
    {
        m_body += "<ellipse cx=\"" + number(centre.x()) + "\" cy=\"" + number(centre.y()) + "\" rx=\"" + number(rx) +
                  "\" ry=\"" + number(ry) + "\"" + paint() + "/>\n";
    }

    std::string document(int size) const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
               std::to_string(size) + "\" height=\"" + std::to_string(size) + "\" viewBox=\"0 0 " +
               std::to_string(size) + " " + std::to_string(size) + "\">\n<defs>\n" + m_defs + "</defs>\n" +
               "<g transform=\"scale(" + number(m_scaleX) + " " + number(m_scaleY) + ")\">\n" + m_body +
               "</g>\n</svg>\n";
    }

private:
    struct State {
        QPen pen;
        QBrush brush;
        std::string fill;
        std::string clip;
    };

    static std::string number(double value) { return QString::number(value, 'g', 6).toStdString(); }

    static std::string colour(const QColor& c)
    {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.red(), c.green(), c.blue());
        return hex;
    }

    static std::string opacity(const char* attribute, const QColor& c)
    {
        return c.alpha() == 255 ? "" : std::string(" ") + attribute + "=\"" + number(c.alphaF()) + "\"";
    }

    static std::string fillRule(const QPainterPath& path, const char* attribute)
    {
        return std::string(" ") + attribute + (path.fillRule() == Qt::OddEvenFill ? "=\"evenodd\"" : "=\"nonzero\"");
    }

    // A subpath that ends where it began is closed, as the painter joins its ends.
    static std::string pathData(const QPainterPath& path)
    {
        std::string data;
        QPointF start;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const std::string point = number(e.x) + " " + number(e.y);
            if (e.isMoveTo()) {
                data += (data.empty() ? "M " : " M ") + point;
                start = e;
            } else if (e.isLineTo()) {
                data += " L " + point;
            } else if (e.isCurveTo()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                data +=
                    " C " + point + " " + number(c2.x) + " " + number(c2.y) + " " + number(end.x) + " " + number(end.y);
                i += 2;
            }
            const bool subpathEnds = i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo();
            if (subpathEnds && QPointF(path.elementAt(i)) == start)
                data += " Z";
        }
        return data;
    }

    std::string defineGradient(const QGradient& gradient)
    {
        const std::string id = "gradient" + std::to_string(++m_lastId);
        std::string stops;
        for (const QGradientStop& stop : gradient.stops())
            stops += "<stop offset=\"" + number(stop.first) + "\" stop-color=\"" + colour(stop.second) + "\"" +
                     opacity("stop-opacity", stop.second) + "/>";
        if (gradient.type() == QGradient::RadialGradient) {
            const auto& radial = static_cast<const QRadialGradient&>(gradient);
            m_defs += "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" +
                      number(radial.center().x()) + "\" cy=\"" + number(radial.center().y()) + "\" r=\"" +
                      number(radial.radius()) + "\" fx=\"" + number(radial.focalPoint().x()) + "\" fy=\"" +
                      number(radial.focalPoint().y()) + "\">" + stops + "</radialGradient>\n";
        } else {
            const auto& linear = static_cast<const QLinearGradient&>(gradient);
            m_defs += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
                      number(linear.start().x()) + "\" y1=\"" + number(linear.start().y()) + "\" x2=\"" +
                      number(linear.finalStop().x()) + "\" y2=\"" + number(linear.finalStop().y()) + "\">" + stops +
                      "</linearGradient>\n";
        }
        return id;
    }

    std::string paint() const
    {
        std::string attributes = " fill=\"" + (m_state.brush.style() == Qt::NoBrush ? "none" : m_state.fill) + "\"";
        if (m_state.brush.style() == Qt::SolidPattern)
            attributes += opacity("fill-opacity", m_state.brush.color());
        const QPen& pen = m_state.pen;
        if (pen.style() == Qt::NoPen) {
            attributes += " stroke=\"none\"";
        } else {
            const char* cap = pen.capStyle() == Qt::RoundCap  ? "round"
                              : pen.capStyle() == Qt::FlatCap ? "butt"
                                                              : "square";
            const char* join = pen.joinStyle() == Qt::RoundJoin   ? "round"
                               : pen.joinStyle() == Qt::BevelJoin ? "bevel"
                                                                  : "miter";
            attributes += " stroke=\"" + colour(pen.color()) + "\"" + opacity("stroke-opacity", pen.color()) +
                          " stroke-width=\"" + number(pen.widthF()) + "\" stroke-linecap=\"" + cap +
                          "\" stroke-linejoin=\"" + join + "\"";
        }
        if (!m_state.clip.empty())
            attributes += " clip-path=\"url(#" + m_state.clip + ")\"";
        return attributes;
    }

    State m_state;
    std::vector<State> m_saved;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    std::string m_defs;
    std::string m_body;
    int m_lastId = 0;
};

// The apple is described once on a 128-unit square and painted at each icon
// size with its own scale, so lines stay sharp instead of being shrunk from a
// large bitmap. Below 24 pixels the face drops its finer parts. The painter is
// a QPainter for the pixel sizes and an SvgPainter for the scalable icon.
template<typename Painter>
void paintApple(Painter& p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = size / 128.0;
    p.scale(scale, scale);
    const bool tiny = size < 24;
    const double onePixel = 1.0 / scale;
    auto atLeastPixels = [&](double units, double pixels) { return std::max(units, pixels * onePixel); };

    const QColor outline(24, 82, 20);

    // The stem goes first so the body covers its root.
    QPainterPath stem;
    stem.moveTo(62, 38);
    stem.cubicTo(62, 28, 63, 18, 69, 9);
    p.setPen(QPen(QColor(70, 40, 20), atLeastPixels(tiny ? 9 : 10, 1.6), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stem);
    p.setPen(QPen(QColor(122, 78, 40), atLeastPixels(5, 0.6), Qt::SolidLine, Qt::RoundCap));
    if (!tiny)
        p.drawPath(stem);

    QPainterPath body;
    body.moveTo(64, 33);
    body.cubicTo(80, 20, 117, 22, 119, 60);
    body.cubicTo(121, 92, 100, 122, 82, 121);
    body.cubicTo(73, 121, 70, 116, 64, 116);
    body.cubicTo(58, 116, 55, 121, 46, 121);
    body.cubicTo(28, 122, 7, 92, 9, 60);
    body.cubicTo(11, 22, 48, 20, 64, 33);
    body.closeSubpath();

    QRadialGradient shade(QPointF(64, 72), 62, QPointF(40, 48));
    shade.setColorAt(0.0, QColor(196, 250, 120));
    shade.setColorAt(0.35, QColor(110, 214, 62));
    shade.setColorAt(0.8, QColor(52, 156, 36));
    shade.setColorAt(1.0, QColor(30, 112, 26));
    p.setBrush(shade);
    p.setPen(QPen(outline, atLeastPixels(3.5, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(body);

    // A soft gloss on the upper left lobe.
    if (!tiny) {
        QRadialGradient gloss(QPointF(34, 46), 14);
        gloss.setColorAt(0.0, QColor(255, 255, 255, 170));
        gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        p.drawEllipse(QPointF(34, 46), 14, 10);
    }

    QPainterPath leaf;
    leaf.moveTo(68, 22);
    leaf.cubicTo(76, 6, 96, 2, 112, 10);
    leaf.cubicTo(102, 26, 82, 32, 68, 22);
    leaf.closeSubpath();
    QLinearGradient leafShade(QPointF(70, 22), QPointF(108, 8));
    leafShade.setColorAt(0.0, QColor(40, 120, 40));
    leafShade.setColorAt(1.0, QColor(150, 200, 40));
    p.setBrush(leafShade);
    p.setPen(
        QPen(QColor(28, 76, 24), atLeastPixels(2.5, tiny ? 0.8 : 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(leaf);
    if (!tiny) {
        QPainterPath vein;
        vein.moveTo(70, 21);
        vein.quadTo(90, 12, 108, 11);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 84, 26), atLeastPixels(2, 0.8), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(vein);
    }

    const QColor pupil(22, 26, 30);
    const std::array<QPointF, 2> eyes{QPointF(46, 64), QPointF(82, 64)};
    if (tiny) {
        // At 16 pixels a white eye with a pupil turns to mush; two dark dots
        // and a short arc read better.
        p.setPen(Qt::NoPen);
        p.setBrush(pupil);
        for (QPointF e : eyes)
            p.drawEllipse(e, 11, 13);
        QPainterPath smile;
        smile.moveTo(42, 90);
        smile.quadTo(64, 110, 86, 90);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pupil, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(smile);
        return;
    }

    for (QPointF e : eyes) {
        p.setPen(QPen(pupil, atLeastPixels(2.5, 1.0)));
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(e, 14, 17);
        // The pupils look slightly inward and down, toward the player.
        QPointF look = e + QPointF(e.x() < 64 ? 4 : -4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(pupil);
        p.drawEllipse(look, 8, 9);
        p.setBrush(QColor(255, 255, 255));
        double glint = atLeastPixels(2.8, 0.75);
        p.drawEllipse(look + QPointF(-3, -3.5), glint, glint);
    }

    QPainterPath mouth;
    mouth.moveTo(34, 88);
    mouth.quadTo(64, 98, 94, 88);
    mouth.quadTo(90, 116, 64, 116);
    mouth.quadTo(38, 116, 34, 88);
    mouth.closeSubpath();
    p.setBrush(QColor(70, 20, 24));
    p.setPen(QPen(QColor(30, 10, 12), atLeastPixels(2.5, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mouth);
    if (size >= 48) {
        // A tongue at the bottom of the mouth, clipped to the mouth shape.
        p.save();
        p.setClipPath(mouth);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(226, 92, 100));
        p.drawEllipse(QPointF(64, 118), 16, 10);
        p.restore();
    }
}

void makeIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintApple(painter, size);
    painter.end();
    std::string name = "icon-" + std::to_string(size) + ".png";
    saveImage(image.convertToFormat(QImage::Format_ARGB32), name.c_str(), "png");
}

// The scalable icon is the apple in all its detail, as the large sizes show it.
void makeScalableIcon()
{
    constexpr int designSize = 128;
    SvgPainter painter;
    paintApple(painter, designSize);
    std::ofstream out(outPath("icon.svg"), std::ios::binary);
    out << painter.document(designSize);
    if (!out.flush())
        fail("cannot write icon.svg");
}

// The pointing hand is pixel art: '#' is the black outline, 'o' the white
// fill, and '.' is transparent. The tip of the index finger is pixel (6, 1),
// which the game uses as the cursor's hot spot.
void makeCursor()
{
    static const char* const art[32] = {
        "................................", ".....###........................", "....#ooo#.......................",
        "....#ooo#.......................", "....#ooo#.......................", "....#ooo#.......................",
        "....#ooo#.......................", "....#ooo#.......................", "....#ooo#.......................",
        "....#ooo####....................", "....#ooo#ooo###.................", "....#ooo#ooo#ooo#...............",
        "....#ooo#ooo#ooo###.............", "....#ooo#ooo#ooo#oo#............", ".##.#ooo#ooo#ooo#oo#............",
        "#oo##ooo#ooo#ooo#oo#............", "#ooo#oooooooooooooo#............", "#oooo#ooooooooooooo#............",
        ".#oooo#ooooooooooooo#...........", ".#oooooooooooooooooo#...........", "..#ooooooooooooooooo#...........",
        "..#ooooooooooooooooo#...........", "...#ooooooooooooooo#............", "...#ooooooooooooooo#............",
        "....#ooooooooooooo#.............", "....#ooooooooooooo#.............", "....###############.............",
        "................................", "................................", "................................",
        "................................", "................................",
    };
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QRgb c = qRgba(0, 0, 0, 0);
            if (art[y][x] == '#')
                c = qRgba(0, 0, 0, 255);
            else if (art[y][x] == 'o')
                c = qRgba(255, 255, 255, 255);
            image.setPixel(x, y, c);
        }
    }
    saveImage(image, "hand-cursor.png", "png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    outDir = argv[1];
    makePaddle();
    makeBlock();
    makeBall();
    makeKnock();
    makeBackground();
    for (int size : {16, 32, 48, 64, 128, 256})
        makeIcon(size);
    makeScalableIcon();
    makeCursor();
    return 0;
}
