// The spectrum against a plain DFT computed in double precision, and its scale.
#include "audio/FftAnalyser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <thread>
#include <vector>

namespace {
// N is the analyser's input length in frames; each frame is a left and right sample, so every
// buffer handed to compute holds 2 * N int16 values and every spectrum holds Bins floats.
constexpr int N = FftAnalyser::kSize;
constexpr int Bins = FftAnalyser::kBins;

using Signal = std::function<std::array<double, 2>(int)>; // left, right at frame i

// Samples the signal at frames 0 to N-1 and interleaves left before right; values are clamped
// before rounding, so 40000.0 becomes 32767 instead of wrapping when narrowed to int16_t.
std::vector<int16_t> frames(const Signal& s) {
    std::vector<int16_t> f(2 * N);
    for (int i = 0; i < N; ++i) {
        const auto [l, r] = s(i);
        f[size_t(2 * i)] = int16_t(std::lround(std::clamp(l, -32768.0, 32767.0)));
        f[size_t(2 * i + 1)] = int16_t(std::lround(std::clamp(r, -32768.0, 32767.0)));
    }
    return f;
}

// |X[k]| of the Hann-windowed mono sound, scaled so that a full-scale sine at a
// bin's centre reads 1.
std::vector<double> reference(const std::vector<int16_t>& f) {
    std::vector<double> x(N);
    double sum = 0;
    for (int i = 0; i < N; ++i) {
        // A periodic Hann window; its cosine terms cancel over a whole period, so sum ends at
        // exactly N / 2.
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / N);
        sum += w;
        // The mono signal is the mean of the two channels, so a tone on one channel only reads at
        // half its amplitude.
        x[size_t(i)] = 0.5 * (f[size_t(2 * i)] + f[size_t(2 * i + 1)]) * w;
    }
    std::vector<double> m(Bins);
    for (int k = 0; k < Bins; ++k) {
        std::complex<double> acc;
        for (int i = 0; i < N; ++i)
            acc += x[size_t(i)] * std::polar(1.0, -2 * M_PI * double(k) * i / N);
        // A windowed sine of amplitude A at a bin centre gives |X[k]| = A * sum / 2, so 2 / sum
        // recovers A and 32768 maps it to full scale: a 32767 sine reads 32767 / 32768, about
        // 0.99997.
        m[size_t(k)] = std::abs(acc) * 2 / sum / 32768;
    }
    return m;
}

// bin counts whole cycles across the N frames, so 200.5 puts a tone halfway between two bins and
// spreads it over both.
double sine(double amplitude, double bin, int i) {
    return amplitude * std::sin(2 * M_PI * bin * i / N);
}

struct Case {
    const char* name;
    Signal signal;
};

const Case cases[] = {
    {"full-scale sine at bin 10", [](int i) { double v = sine(32767, 10, i); return std::array{v, v}; }},
    {"tones on separate channels",
     [](int i) { return std::array{sine(20000, 3, i), sine(12000, 200.5, i)}; }},
    {"tone at the top bin", [](int i) { double v = sine(30000, 511, i); return std::array{v, v}; }},
    {"direct current", [](int) { return std::array{16000.0, 16000.0}; }},
    {"one click", [](int i) { return std::array{i == 300 ? 30000.0 : 0.0, 0.0}; }},
    {"noise",
     [](int i) {
         // A fixed pseudo-random sequence, the same on every run.
         uint32_t s = uint32_t(i) * 2654435761u + 12345u;
         s ^= s >> 13;
         s *= 0x5bd1e995u;
         s ^= s >> 15;
         // The modulus gives values from -30000 to 30000, and the right channel uses other bits of
         // the same hash, so the two channels differ.
         return std::array{double(int(s % 60001) - 30000), double(int((s >> 8) % 60001) - 30000)};
     }},
    {"silence", [](int) { return std::array{0.0, 0.0}; }},
};
} // namespace

TEST(FftAnalyserTest, EveryBinMatchesAPlainDft) {
    FftAnalyser fft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = frames(c.signal);
        const auto want = reference(f);
        // Prefilled with -1 so that any bin compute fails to write differs from the reference by
        // far more than the tolerance.
        std::vector<float> got(Bins, -1.0f);
        fft.compute(f.data(), got.data());
        for (int k = 0; k < Bins; ++k)
            ASSERT_NEAR(got[size_t(k)], want[size_t(k)], 2e-5) << "bin " << k;
    }
}

TEST(FftAnalyserTest, AFullScaleSineAtABinCentreReadsOneThere) {
    FftAnalyser fft;
    const auto f = frames(cases[0].signal);
    std::vector<float> m(Bins);
    fft.compute(f.data(), m.data());
    EXPECT_NEAR(m[10], 1.0, 1e-3);
    // Hann leakage puts a quarter of the centre's raw magnitude in each neighbour, which after the
    // doubling in the scale reads 0.5.
    EXPECT_NEAR(m[9], 0.5, 1e-3); // the Hann window's neighbours
    EXPECT_NEAR(m[11], 0.5, 1e-3);
    EXPECT_LT(m[40], 1e-4);
}

TEST(FftAnalyserTest, ThreadsSharingOneAnalyserEachGetTheirOwnSpectrum) {
    FftAnalyser fft;
    const auto a = frames(cases[0].signal);
    const auto b = frames(cases[1].signal);
    const auto wantA = reference(a);
    const auto wantB = reference(b);
    // Each thread computes its own signal 200 times into its own buffer and stops at the first bin
    // off by 2e-5 or more, so working state shared inside the one analyser would show as a
    // mismatch in either thread.
    auto run = [&](const std::vector<int16_t>& in, const std::vector<double>& want, bool& ok) {
        std::vector<float> m(Bins);
        ok = true;
        for (int round = 0; round < 200 && ok; ++round) {
            fft.compute(in.data(), m.data());
            for (int k = 0; k < Bins; ++k)
                ok = ok && std::abs(m[size_t(k)] - want[size_t(k)]) < 2e-5;
        }
    };
    bool okA = false, okB = false;
    // The flags are passed by reference and written only by their own thread; the joins come
    // before they are read.
    std::thread t1(run, std::cref(a), std::cref(wantA), std::ref(okA));
    std::thread t2(run, std::cref(b), std::cref(wantB), std::ref(okB));
    t1.join();
    t2.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}
