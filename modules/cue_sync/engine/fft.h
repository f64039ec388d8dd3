// A radix-2 fast Fourier transform and the cross-correlation built on it.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace cue_sync {

// The roots of unity of one transform size, shared by every transform of it.
struct Twiddles {
    explicit Twiddles(std::size_t size);
    std::vector<double> re;
    std::vector<double> im;
};

// Transforms `data` in place; its size must be a power of two (that of
// `twiddles`). The inverse is not scaled.
void fft(std::vector<std::complex<double>>& data, bool inverse, const Twiddles& twiddles);
void fft(std::vector<std::complex<double>>& data, bool inverse);

// The smallest power of two at least `n`.
std::size_t fft_size(std::size_t n);

// Circular cross-correlations of real signals against one reference, all
// padded to `size` (a power of two, at least the sum of the lengths for a
// linear correlation): out[k][s] = sum_j targets[k][j] * reference[j + s],
// with s taken modulo `size`. Two targets share one transform each way.
std::vector<std::vector<double>> cross_correlate(const std::vector<double>& reference,
                                                 const std::vector<std::vector<double>>& targets, std::size_t size);

}  // namespace cue_sync
