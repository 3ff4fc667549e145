#include "FftAnalyser.h"

#include <cmath>
#include <fftw3.h>

namespace {
// FFTW's planner is not thread-safe; only execution is.
std::mutex plannerMutex;
} // namespace

FftAnalyser::FftAnalyser() : m_window(kSize) {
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
}

FftAnalyser::~FftAnalyser() {
    if (!m_plan)
        return;
    std::lock_guard lock(plannerMutex);
    fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
    fftwf_free(m_in);
    fftwf_free(m_out);
}

void FftAnalyser::compute(const int16_t* frames, float* magnitudes) {
    std::lock_guard lock(m_mutex);
    if (!m_plan) {
        // Planned on first use: the planner reads about 2 MiB of FFTW's code,
        // which an idle program need not hold.
        std::lock_guard planner(plannerMutex);
        m_in = fftwf_alloc_real(kSize);
        auto* out = fftwf_alloc_complex(kBins + 1);
        m_out = out;
        m_plan = fftwf_plan_dft_r2c_1d(kSize, m_in, out, FFTW_ESTIMATE);
    }
    for (int i = 0; i < kSize; ++i)
        m_in[i] = 0.5f * (float(frames[2 * i]) + float(frames[2 * i + 1])) * m_window[size_t(i)];
    fftwf_execute(static_cast<fftwf_plan>(m_plan));
    const auto* out = static_cast<const fftwf_complex*>(m_out);
    for (int k = 0; k < kBins; ++k)
        magnitudes[k] = std::hypot(out[k][0], out[k][1]);
}
