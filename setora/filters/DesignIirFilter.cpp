#include "DesignIirFilter.h"

#include "BesselPoles.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using Complex = std::complex<double>;
constexpr int kMaxOrder = 10;

// A list of at most kMaxOrder roots.
struct Roots {
    Complex r[kMaxOrder];
    int n = 0;
    void add(Complex z) { r[n++] = z; }
};

// The analogue prototype's poles, 3 dB down at 1 rad/s, in increasing angle.
Roots prototype(int order, bool bessel) {
    Roots poles;
    if (bessel) {
        const BesselPole* row = kBesselPoles + besselFirstRow(order);
        if (order % 2 != 0) {
            poles.add(Complex(row->re, 0.0));
            ++row;
        }
        for (int i = 0; i < order / 2; ++i, ++row) {
            poles.add(Complex(row->re, row->im));
            poles.add(Complex(row->re, -row->im));
        }
        return poles;
    }
    for (int i = 0; i < 2 * order; ++i) {
        const double theta = (order % 2 != 0 ? i : i + 0.5) * std::numbers::pi / order;
        const Complex z = std::polar(1.0, theta);
        if (z.real() < 0.0)
            poles.add(z);
    }
    return poles;
}

// The monic polynomial with these roots; c[k] is the coefficient of z^k.
void expand(const Roots& roots, Complex* c) {
    c[0] = 1.0;
    for (int i = 1; i <= roots.n; ++i)
        c[i] = 0.0;
    for (int k = 0; k < roots.n; ++k) {
        const Complex r = roots.r[k];
        for (int i = roots.n; i >= 1; --i)
            c[i] = -r * c[i] + c[i - 1];
        c[0] = -r * c[0];
    }
}

// The monic polynomial with these roots at z, from its factors: near a cluster of roots the expanded
// coefficients cancel and would lose every digit (a low-pass at a low corner has all its poles near 1).
Complex evaluate(const Roots& roots, Complex z) {
    Complex product = 1.0;
    for (int k = 0; k < roots.n; ++k)
        product *= z - roots.r[k];
    return product;
}

} // namespace

int DesignIirFilter(int order, float corner, int flags, double* gain, double* x, double* y) {
    const int characteristic = flags & (IIR_BESSEL | IIR_BUTTERWORTH);
    const int response = flags & (IIR_LOWPASS | IIR_HIGHPASS);
    if (order < 1 || order > kMaxOrder ||
        (characteristic != IIR_BESSEL && characteristic != IIR_BUTTERWORTH) ||
        (response != IIR_LOWPASS && response != IIR_HIGHPASS))
        return 0;
    const bool highPass = response == IIR_HIGHPASS;

    const Roots sPoles = prototype(order, characteristic == IIR_BESSEL);
    const double alpha = corner;
    const double warped = std::tan(std::numbers::pi * alpha) / std::numbers::pi;
    const double omega = 2.0 * std::numbers::pi * warped;

    // Scaling to the corner (low-pass) or inversion (high-pass, with its zeros at s = 0), then the
    // bilinear transform; missing zeros lie at z = -1.
    auto bilinear = [](Complex s) { return (2.0 + s) / (2.0 - s); };
    Roots zPoles;
    Roots zZeros;
    for (int i = 0; i < sPoles.n; ++i) {
        zPoles.add(bilinear(highPass ? omega / sPoles.r[i] : omega * sPoles.r[i]));
        if (highPass)
            zZeros.add(bilinear(0.0));
    }
    while (zZeros.n < zPoles.n)
        zZeros.add(-1.0);

    Complex numerator[kMaxOrder + 1];
    Complex denominator[kMaxOrder + 1];
    expand(zZeros, numerator);
    expand(zPoles, denominator);
    const int n = zPoles.n;
    const Complex at = highPass ? -1.0 : 1.0;
    const Complex gainAt = evaluate(zZeros, at) / evaluate(zPoles, at);

    if (gain)
        *gain = std::abs(gainAt);
    const double top = denominator[n].real();
    for (int i = 0; x && i <= n; ++i)
        x[i] = std::fabs(numerator[i].real() / top);
    for (int i = 0; y && i < n; ++i)
        y[i] = -denominator[i].real() / top;
    return 1;
}
