#include "fft.h"

#include <cmath>
#include <utility>

namespace cue_sync {

namespace {

using Complex = std::complex<double>;

void bit_reverse(std::vector<Complex>& data) {
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
}

std::vector<Complex> padded_spectrum(const std::vector<double>& x, const std::vector<double>* y, std::size_t size,
                                     const Twiddles& twiddles) {
    std::vector<Complex> z(size);
    for (std::size_t k = 0; k < x.size() && k < size; ++k)
        z[k] = Complex(x[k], 0.0);
    if (y) {
        for (std::size_t k = 0; k < y->size() && k < size; ++k)
            z[k] = Complex(z[k].real(), (*y)[k]);
    }
    fft(z, false, twiddles);
    return z;
}

}  // namespace

std::size_t fft_size(std::size_t n) {
    std::size_t size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

Twiddles::Twiddles(std::size_t size) : re(size / 2), im(size / 2) {
    // Computed directly, not by repeated products, so that rounding does not
    // build up over long transforms.
    for (std::size_t k = 0; k < size / 2; ++k) {
        const double angle = -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(size);
        re[k] = std::cos(angle);
        im[k] = std::sin(angle);
    }
}

void fft(std::vector<Complex>& data, bool inverse, const Twiddles& twiddles) {
    const std::size_t n = data.size();
    if (n < 2) return;
    bit_reverse(data);
    const double sign = inverse ? -1.0 : 1.0;
    double* values = reinterpret_cast<double*>(data.data());  // re, im interleaved, as the standard allows
    for (std::size_t length = 2; length <= n; length <<= 1) {
        // Stage `length` uses every (n / length)-th twiddle.
        const std::size_t half = length / 2, stride = n / length;
        for (std::size_t start = 0; start < n; start += length) {
            for (std::size_t k = 0; k < half; ++k) {
                double* lo = values + 2 * (start + k);
                double* hi = lo + 2 * half;
                const double wr = twiddles.re[k * stride], wi = sign * twiddles.im[k * stride];
                const double tr = hi[0] * wr - hi[1] * wi, ti = hi[0] * wi + hi[1] * wr;
                hi[0] = lo[0] - tr;
                hi[1] = lo[1] - ti;
                lo[0] += tr;
                lo[1] += ti;
            }
        }
    }
}

void fft(std::vector<Complex>& data, bool inverse) { fft(data, inverse, Twiddles(data.size())); }

std::vector<std::vector<double>> cross_correlate(const std::vector<double>& reference,
                                                 const std::vector<std::vector<double>>& targets, std::size_t size) {
    const Twiddles twiddles(size);
    const std::vector<Complex> r = padded_spectrum(reference, nullptr, size, twiddles);
    std::vector<std::vector<double>> out(targets.size());
    const double scale = 1.0 / static_cast<double>(size);
    for (std::size_t k = 0; k < targets.size(); k += 2) {
        const bool pair = k + 1 < targets.size();
        std::vector<Complex> z = padded_spectrum(targets[k], pair ? &targets[k + 1] : nullptr, size, twiddles);
        // Split the packed spectrum into those of the two real targets, then
        // pack their products with the reference's spectrum the same way:
        // both correlations are real, so one inverse gives both.
        std::vector<Complex> product(size);
        for (std::size_t f = 0; f < size; ++f) {
            // x = (z[f] + conj(z[-f])) / 2, y = (z[f] - conj(z[-f])) / 2i;
            // product = conj(x) r + i conj(y) r, written out: the library's
            // complex product checks for infinities and is slow.
            const Complex zf = z[f], zm = z[(size - f) & (size - 1)];
            const double xr = 0.5 * (zf.real() + zm.real()), xi = 0.5 * (zf.imag() - zm.imag());
            const double yr = 0.5 * (zf.imag() + zm.imag()), yi = -0.5 * (zf.real() - zm.real());
            const double rr = r[f].real(), ri = r[f].imag();
            const double pr = xr * rr + xi * ri, pi = xr * ri - xi * rr;  // conj(x) r
            const double qr = yr * rr + yi * ri, qi = yr * ri - yi * rr;  // conj(y) r
            product[f] = Complex(pr - qi, pi + qr);
        }
        fft(product, true, twiddles);
        out[k].resize(size);
        if (pair) out[k + 1].resize(size);
        for (std::size_t s = 0; s < size; ++s) {
            out[k][s] = product[s].real() * scale;
            if (pair) out[k + 1][s] = product[s].imag() * scale;
        }
    }
    return out;
}

}  // namespace cue_sync
