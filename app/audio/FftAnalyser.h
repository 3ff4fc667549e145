#pragma once

#include <complex>
#include <cstdint>
#include <mutex>
#include <vector>

// The magnitudes of a 1024-point FFT (single precision) of Hann-windowed
// sound, both channels mixed. Scaled so that a full-scale sine at a bin's
// centre frequency gives 1.0 in that bin. Safe to use from several threads.
//
// The transform is the program's own: a 512-point complex radix-2 FFT of the
// even and odd samples, then split into the real input's spectrum. One fixed
// size needs no planner; a general FFT library's planner reads about 2 MiB of
// its code on first use, which the program would hold from its first bell on.
class FftAnalyser {
  public:
    static constexpr int kSize = 1024;
    static constexpr int kBins = kSize / 2;

    FftAnalyser();

    // `frames`: kSize frames of two 16-bit channels; `magnitudes`: kBins values.
    void compute(const int16_t* frames, float* magnitudes);

  private:
    static constexpr int kHalf = kSize / 2; // the complex transform's size

    std::mutex m_mutex;
    std::vector<float> m_window;
    std::vector<std::complex<float>> m_twiddle; // e^(-2πik/kSize), k < kHalf
    std::vector<uint16_t> m_reversed;           // bit-reversed order of kHalf
    std::vector<std::complex<float>> m_work;    // kHalf, under m_mutex
};
