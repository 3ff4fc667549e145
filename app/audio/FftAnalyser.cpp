#include "FftAnalyser.h"

#include <cmath>

FftAnalyser::FftAnalyser()
    : m_window(kSize), m_twiddle(kHalf), m_reversed(kHalf), m_work(kHalf) {
    double sum = 0;
    for (int i = 0; i < kSize; ++i) {
        // Periodic Hann window.
        m_window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSize));
        sum += m_window[size_t(i)];
    }
    // A sine of amplitude A at a bin's centre gives |X| = A * sum(w) / 2;
    // fold the scale and the 16-bit range into the window.
    const double scale = 2.0 / sum / 32768.0;
    for (float& w : m_window)
        w = float(w * scale);

    for (int k = 0; k < kHalf; ++k) {
        const double a = -2.0 * M_PI * k / kSize;
        m_twiddle[size_t(k)] = {float(std::cos(a)), float(std::sin(a))};
    }
    int bits = 0;
    while ((1 << bits) < kHalf)
        ++bits;
    for (int n = 0; n < kHalf; ++n) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((n >> b) & 1) << (bits - 1 - b);
        m_reversed[size_t(n)] = uint16_t(r);
    }
}

void FftAnalyser::compute(const int16_t* frames, float* magnitudes) {
    std::lock_guard lock(m_mutex);
    using C = std::complex<float>;
    C* z = m_work.data();
    // z[n] = x[2n] + i·x[2n+1], x the windowed mono sound, in bit-reversed order.
    auto sample = [&](int i) {
        return 0.5f * (float(frames[2 * i]) + float(frames[2 * i + 1])) * m_window[size_t(i)];
    };
    for (int n = 0; n < kHalf; ++n)
        z[m_reversed[size_t(n)]] = C(sample(2 * n), sample(2 * n + 1));

    // Iterative radix-2 decimation in time; e^(-2πij/len) = twiddle[j·kSize/len].
    for (int len = 2; len <= kHalf; len <<= 1) {
        const int half = len / 2;
        const int stride = kSize / len;
        for (int i = 0; i < kHalf; i += len) {
            for (int j = 0; j < half; ++j) {
                const C t = m_twiddle[size_t(j * stride)] * z[i + j + half];
                z[i + j + half] = z[i + j] - t;
                z[i + j] += t;
            }
        }
    }

    // Z = E + iO, E and O the spectra of the even and odd samples;
    // X[k] = E[k] + e^(-2πik/kSize)·O[k].
    for (int k = 0; k < kBins; ++k) {
        const C zk = z[k];
        const C zc = std::conj(z[(kHalf - k) % kHalf]);
        const C even = 0.5f * (zk + zc);
        const C odd = C(0.0f, -0.5f) * (zk - zc);
        magnitudes[k] = std::abs(even + m_twiddle[size_t(k)] * odd);
    }
}
