#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// The magnitudes of a 1024-point FFT (FFTW, single precision) of Hann-windowed
// sound, both channels mixed. Scaled so that a full-scale sine at a bin's
// centre frequency gives 1.0 in that bin. Safe to use from several threads.
class FftAnalyser {
  public:
    static constexpr int kSize = 1024;
    static constexpr int kBins = kSize / 2;

    FftAnalyser();
    ~FftAnalyser();
    FftAnalyser(const FftAnalyser&) = delete;
    FftAnalyser& operator=(const FftAnalyser&) = delete;

    // `frames`: kSize frames of two 16-bit channels; `magnitudes`: kBins values.
    void compute(const int16_t* frames, float* magnitudes);

  private:
    std::mutex m_mutex;
    std::vector<float> m_window;
    float* m_in = nullptr;
    void* m_out = nullptr;  // fftwf_complex[kBins + 1]
    void* m_plan = nullptr; // fftwf_plan
};
