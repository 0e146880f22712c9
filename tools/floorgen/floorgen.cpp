// Renders Torvak's board background: a dark, worn herringbone parquet floor seen from
// above, as a high-contrast grey-scale progressive JPEG. Run by hand, never by the build:
//
//   g++ -O2 -std=c++17 tools/floorgen/floorgen.cpp -ljpeg -o /tmp/floorgen \
//     && /tmp/floorgen torvak/resources/floor.jpg
//
// Everything comes from fixed seeds, so the same program always writes the same picture.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h> // needs size_t and FILE declared first

namespace
{
constexpr int kWidth = 1400;
constexpr int kHeight = 933;
constexpr int kQuality = 88;

// Bricks are kBrickW wide and kRatio times as long; laid at 45 degrees.
constexpr double kBrickW = 42.0;
constexpr int kRatio = 4;
constexpr double kPi = 3.14159265358979323846;

struct Rng
{
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (uint32_t) (s >> 16);
    }
    double uniform() { return (next() & 0xffffff) / double(0x1000000); }
    double range(double a, double b) { return a + (b - a) * uniform(); }
};

uint32_t hash3(int x, int y, int z)
{
    uint32_t h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + (uint32_t) z * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double lattice(int x, int y, int seed) { return (hash3(x, y, seed) & 0xffff) / 65535.0; }

double smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Value noise in [0, 1].
double noise(double x, double y, int seed)
{
    int xi = (int) std::floor(x), yi = (int) std::floor(y);
    double fx = smooth(x - xi), fy = smooth(y - yi);
    double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
    double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double fbm(double x, double y, int seed, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amp * noise(x, y, seed + o * 31);
        norm += amp;
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 9.7;
        amp *= 0.5;
    }
    return sum / norm;
}

// Which brick holds a point, and where inside it. In brick units (width 1, length kRatio)
// one band is the staircase H_k = [k, k+n) x [k, k+1), V_k = [k, k+1) x [k+1, k+1+n);
// bands repeat along (n, -n).
struct BrickHit
{
    int band = 0, step = 0;
    bool vertical = false;
    double along = 0, across = 0; // brick units: along in [0, n), across in [0, 1)
};

bool inBand(double x, double y, BrickHit& hit)
{
    const int n = kRatio;
    int k = (int) std::floor(y);
    if (x - k >= 0 && x - k < n)
    {
        hit.vertical = false;
        hit.step = k;
        hit.along = x - k;
        hit.across = y - k;
        return true;
    }
    k = (int) std::floor(x);
    if (y - k >= 1 && y - k < n + 1)
    {
        hit.vertical = true;
        hit.step = k;
        hit.along = y - k - 1;
        hit.across = x - k;
        return true;
    }
    return false;
}

bool locate(double x, double y, BrickHit& hit)
{
    const int n = kRatio;
    // Band m holds points whose (x - y) lies near 2 n m.
    int guess = (int) std::floor((x - y) / (2.0 * n));
    for (int m = guess - 2; m <= guess + 2; ++m)
        if (inBand(x - m * n, y + m * n, hit))
        {
            hit.band = m;
            return true;
        }
    return false;
}

struct Scratch
{
    double x0, y0, dx, dy, len, bend, width, strength;
};

double distToScratch(const Scratch& s, double px, double py, double& t)
{
    // A gently bent segment: offset the point against the bend's parabola.
    double rx = px - s.x0, ry = py - s.y0;
    double u = rx * s.dx + ry * s.dy;
    double v = -rx * s.dy + ry * s.dx;
    t = u / s.len;
    if (t < 0 || t > 1)
        return 1e9;
    double curve = s.bend * 4.0 * t * (1 - t);
    return std::fabs(v - curve);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: floorgen OUT.jpg\n");
        return 2;
    }

    const double c45 = std::cos(kPi / 4), s45 = std::sin(kPi / 4);
    std::vector<float> lum((size_t) kWidth * kHeight);

    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px)
        {
            // Rotate into the brick frame so the bricks show at 45 degrees.
            double fx = (px + 37.0) * c45 - (py + 11.0) * s45;
            double fy = (px + 37.0) * s45 + (py + 11.0) * c45;
            double bx = fx / kBrickW, by = fy / kBrickW;

            BrickHit hit;
            if (!locate(bx, by, hit))
            {
                lum[(size_t) py * kWidth + px] = 0.0f;
                continue;
            }

            const int id = hit.band * 977 + hit.step * 2 + (hit.vertical ? 1 : 0);
            Rng brick((uint64_t) (id + 100000) * 2654435761ull);
            const double tone = brick.range(0.07, 0.24);
            const double ringPeriod = brick.range(5.0, 13.0);
            const double ringPhase = brick.range(0, 100);
            const double figure = brick.range(6.0, 22.0);
            const double grainContrast = brick.range(0.3, 0.75);

            double along = hit.along * kBrickW;   // pixels along the brick
            double across = hit.across * kBrickW; // pixels across it

            // Growth rings: late-wood lines along the brick, unevenly spaced and warped; on
            // flat-sawn bricks they close into the arches of a cathedral figure.
            double mid = kRatio * kBrickW * brick.range(0.3, 0.7);
            double arch = brick.uniform() < 0.45 ? brick.range(0.002, 0.006) : 0.0;
            double warp = figure * (fbm(along * 0.003 + id * 3.1, across * 0.012, 11, 4) - 0.5) * 2.0;
            double ringPos = (across + warp + ringPhase + arch * (along - mid) * (along - mid)) / ringPeriod;
            ringPos += 0.3 * std::sin(ringPos * 0.7 + id);
            double frac = ringPos - std::floor(ringPos);
            double ringFade = 0.4 + 0.6 * noise(along * 0.02, id * 1.7, 17);
            double ring = ringFade * (0.6 * std::exp(-std::pow((frac - 0.5) / 0.08, 2.0)) + 0.4 * frac);
            // Fibres: fine streaks stretched along the length.
            double fibre = fbm(along * 0.012 + id * 7.3, across * 0.7, 23, 3);
            double mottle = fbm(along * 0.01 + id, across * 0.05, 29, 3);
            double wood = tone * (1.0 - grainContrast * 0.6 * ring) * (0.75 + 0.5 * fibre) * (0.7 + 0.6 * mottle);

            // A rare knot.
            if (brick.uniform() < 0.12)
            {
                double kx = brick.range(0.5, kRatio - 0.5) * kBrickW, ky = brick.range(0.3, 0.7) * kBrickW;
                double d = std::hypot((along - kx) * 0.5, across - ky);
                double r = brick.range(3.0, 7.0);
                wood *= 1.0 - 0.75 * std::exp(-(d * d) / (r * r));
                wood *= 1.0 - 0.25 * std::exp(-std::pow(d - 2 * r, 2) / (r * r));
            }

            // Joints: a dark gap with a softly worn bevel.
            double edge = std::min(std::min(along, kRatio * kBrickW - along), std::min(across, kBrickW - across));
            double gapWidth = 0.9 + 0.8 * noise(px * 0.05, py * 0.05, 41);
            if (edge < gapWidth)
                wood *= 0.08;
            else if (edge < gapWidth + 3.0)
                wood *= 0.55 + 0.45 * (edge - gapWidth) / 3.0;

            // Wear: lifted, dulled finish along walking paths and at random patches.
            double path = std::exp(-std::pow((py - 0.55 * kHeight - 120 * std::sin(px * 0.004)) / 260.0, 2.0));
            double patch = fbm(px * 0.004, py * 0.004, 57, 5);
            double wear = std::clamp((patch - 0.42) * 2.6 + path * 0.55, 0.0, 1.0);
            double haze = 0.25 + 0.75 * fbm(px * 0.03, py * 0.03, 63, 3);
            double worn = wood + wear * haze * 0.22 * (1.0 - 0.5 * ring);
            // Worn edges chip lighter.
            if (edge >= gapWidth && edge < gapWidth + 2.5 && wear > 0.3)
                worn += 0.12 * wear * noise(px * 0.3, py * 0.3, 71);

            // Grime: dark patches where the finish has gone and dirt has settled.
            double grime = fbm(px * 0.012 + 5, py * 0.012, 83, 4);
            worn *= 1.0 - 0.45 * std::clamp((grime - 0.55) * 3.0, 0.0, 1.0);

            lum[(size_t) py * kWidth + px] = (float) worn;
        }

    // Scratches: thin pale lines, most short and along the walking direction, a few long.
    Rng rs(4242);
    std::vector<Scratch> scratches;
    for (int i = 0; i < 700; ++i)
    {
        Scratch s;
        s.x0 = rs.range(-100, kWidth + 100);
        s.y0 = rs.range(-100, kHeight + 100);
        bool along = rs.uniform() < 0.6;
        double ang = along ? rs.range(-0.35, 0.35) : rs.range(0, 2 * kPi);
        s.dx = std::cos(ang);
        s.dy = std::sin(ang);
        s.len = rs.uniform() < 0.05 ? rs.range(200, 600) : rs.range(6, 80);
        s.bend = rs.range(-0.08, 0.08) * s.len;
        s.width = rs.range(0.3, 0.9);
        s.strength = rs.range(0.04, 0.22);
        if (rs.uniform() < 0.15)
            s.strength = -s.strength * 0.8; // a dark scuff instead of a pale scratch
        scratches.push_back(s);
    }
    for (const auto& s : scratches)
    {
        double reach = s.len + std::fabs(s.bend) + 3;
        int x0 = std::max(0, (int) (s.x0 - reach)), x1 = std::min(kWidth - 1, (int) (s.x0 + reach));
        int y0 = std::max(0, (int) (s.y0 - reach)), y1 = std::min(kHeight - 1, (int) (s.y0 + reach));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px)
            {
                double t;
                double d = distToScratch(s, px + 0.5, py + 0.5, t);
                double cover = std::clamp(s.width + 0.5 - d, 0.0, 1.0);
                if (cover <= 0)
                    continue;
                // Scratches fade in and out and break up where the tool skipped.
                double fade = std::sin(kPi * t) * (0.4 + 0.6 * noise(t * 12.0, s.x0, 91));
                float& v = lum[(size_t) py * kWidth + px];
                v = (float) std::clamp(v + s.strength * cover * fade, 0.0, 1.0);
            }
    }

    // Dust and pits.
    Rng rd(9191);
    for (int i = 0; i < 2500; ++i)
    {
        int px = (int) rd.range(0, kWidth), py = (int) rd.range(0, kHeight);
        float& v = lum[(size_t) py * kWidth + px];
        v = rd.uniform() < 0.3 ? v * 0.5f : std::min(1.0f, v + (float) rd.range(0.05, 0.2));
    }

    // Photographic finish: uneven light, a hard contrast curve and film grain.
    std::vector<unsigned char> rgb((size_t) kWidth * kHeight * 3);
    Rng grain(1234);
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px)
        {
            double nx = (px - kWidth * 0.45) / kWidth, ny = (py - kHeight * 0.4) / kHeight;
            double light = 1.15 - 0.9 * (nx * nx + ny * ny);
            double v = lum[(size_t) py * kWidth + px] * light;
            v = std::clamp(v, 0.0, 1.0);
            v = 1.0 / (1.0 + std::exp(-(v - 0.3) * 10.0)); // contrast
            v = (v - 0.035) / (0.97 - 0.035);
            v += (grain.uniform() - 0.5) * 0.03;
            auto b = (unsigned char) std::clamp(std::lround(std::pow(std::clamp(v, 0.0, 1.0), 1.1) * 255.0), 0L, 255L);
            size_t o = ((size_t) py * kWidth + px) * 3;
            rgb[o] = rgb[o + 1] = rgb[o + 2] = b;
        }

    FILE* out = std::fopen(argv[1], "wb");
    if (!out)
    {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = &rgb[(size_t) cinfo.next_scanline * kWidth * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    return 0;
}
