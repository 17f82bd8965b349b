#include "zernike_moments.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "binomial.h"
#include "factorial.h"
#include "fatal_error.h"
#include "large_block.h"

namespace seedtools {

struct ZernikeMoments::CoefficientTables {
    explicit CoefficientTables(int maxN);

    int ListIndex(int n, int l, int m) const { return firstList[n][l / 2] + m; }
    int ListCount() const { return static_cast<int>(listStart.size()) - 1; }

    int order;
    std::vector<std::vector<double>> cTable;               // [l][m]
    std::vector<std::vector<std::vector<double>>> qTable;  // [n][l/2][nu]
    std::vector<std::vector<int>> firstList;               // [n][l/2]: list of (n, l, m = 0)
    // Every term is real or imaginary. A term is kept as the summation reads
    // it: the position of its moment in the moment table and the non-zero
    // part of its conjugated value. One table of 16-byte terms is all the
    // memory the tables take beyond a few small arrays: a fresh page costs
    // more to fault in than the terms cost to compute.
    struct Term {
        int moment;
        bool imaginary;
        double factor;
    };
    // Every list of terms, one after the other in (n, l, m) order; list t is
    // terms[listStart[t] .. listStart[t + 1]).
    LargeVector<Term> terms;
    std::vector<std::size_t> listStart;
    // (p, q, r) of every position of the moment table.
    std::vector<std::array<int, 3>> momentExponents;

private:
    void ComputeCs();
    void ComputeQs();
    void ComputeGCoefficients();
};

ZernikeMoments::CoefficientTables::CoefficientTables(int maxN) : order(maxN)
{
    ComputeCs();
    ComputeQs();
    ComputeGCoefficients();
}

// c(l, m) = sqrt((2l + 1) (l + m)! (l - m)!) / l!, normalising the harmonic polynomials.
void ZernikeMoments::CoefficientTables::ComputeCs()
{
    cTable.resize(order + 1);
    for (int l = 0; l <= order; ++l) {
        cTable[l].resize(l + 1);
        for (int m = 0; m <= l; ++m) {
            cTable[l][m] = std::sqrt(static_cast<double>(2 * l + 1) * Factorial::Get(l + 1, l + m) /
                                     Factorial::Get(l - m + 1, l));
        }
    }
}

// Q(n, l, nu): coefficient of |x|^(2 nu) in the radial polynomial of (n, l).
void ZernikeMoments::CoefficientTables::ComputeQs()
{
    qTable.resize(order + 1);
    for (int n = 0; n <= order; ++n) {
        qTable[n].resize(n / 2 + 1);
        for (int l = n % 2; l <= n; l += 2) {
            const int k = (n - l) / 2;
            std::vector<double>& row = qTable[n][l / 2];
            row.resize(k + 1);
            for (int nu = 0; nu <= k; ++nu) {
                double numerator = Binomial::Get(2 * (k + l + nu) + 1, 2 * k) *
                                   (Binomial::Get(k, nu) * Binomial::Get(2 * k, k));
                if ((k + nu) % 2 != 0) {
                    numerator = -numerator;
                }
                const double denominator = std::pow(2.0, 2 * k) * Binomial::Get(k + l + nu, k);
                row[nu] = std::sqrt((2 * (2 * k + l) + 3) / 3.0) * (numerator / denominator);
            }
        }
    }
}

// Expands R(n, l) * e(l, m) into monomials: |x|^(2 nu) by alpha and beta, the
// harmonic polynomial by u, mu and v. Terms with equal exponents are kept apart,
// in loop order, because the summation order is part of the result.
void ZernikeMoments::CoefficientTables::ComputeGCoefficients()
{
    // The lists hold 65780 terms at order 15 and grow as the seventh power of
    // the order: reserve them once instead of letting them grow step by step.
    std::size_t termCount = 0;
    for (int n = 0; n <= order; ++n) {
        for (int l = n % 2; l <= n; l += 2) {
            for (int m = 0; m <= l; ++m) {
                const std::size_t muCount = (l - m) / 2 + 1;
                const std::size_t harmonicTerms = static_cast<std::size_t>(m + 1) * muCount * (muCount + 1) / 2;
                for (int nu = 0; nu <= (n - l) / 2; ++nu) {
                    termCount += static_cast<std::size_t>(nu + 1) * (nu + 2) / 2 * harmonicTerms;
                }
            }
        }
    }
    terms.reserve(termCount);

    firstList.resize(order + 1);
    listStart.assign(1, 0);
    for (int n = 0; n <= order; ++n) {
        firstList[n].resize(n / 2 + 1);
        for (int l = n % 2; l <= n; l += 2) {
            const int k = (n - l) / 2;
            firstList[n][l / 2] = ListCount();
            for (int m = 0; m <= l; ++m) {
                const double w0 = cTable[l][m] / std::pow(2.0, m);
                for (int nu = 0; nu <= k; ++nu) {
                    const double w1 = qTable[n][l / 2][nu] * w0;
                    for (int alpha = 0; alpha <= nu; ++alpha) {
                        const double w2 = Binomial::Get(nu, alpha) * w1;
                        for (int beta = 0; beta <= nu - alpha; ++beta) {
                            const double w3 = Binomial::Get(nu - alpha, beta) * w2;
                            for (int u = 0; u <= m; ++u) {
                                const double w4 = Binomial::Get(m, u) * w3;
                                for (int mu = 0; mu <= (l - m) / 2; ++mu) {
                                    const double w5 = (Binomial::Get(l, mu) * w4) * Binomial::Get(l - mu, m + mu) /
                                                      std::pow(2.0, 2 * mu);
                                    for (int v = 0; v <= mu; ++v) {
                                        double w6 = Binomial::Get(mu, v) * w5;
                                        if ((m - u + mu) % 2 != 0) {
                                            w6 = -w6;
                                        }
                                        // times i^u, conjugated: i^u is 1, i, -1 or -i
                                        const double factor = (u % 4 == 0 || u % 4 == 3) ? w6 : -w6;
                                        const int p = u + 2 * v + 2 * alpha;
                                        const int q = m - u + 2 * (beta + mu - v);
                                        const int r = l - m + 2 * (nu - alpha - beta - mu);
                                        terms.push_back({ScaledGeometricalMoments::MomentIndex(p, q, r, order),
                                                         u % 2 != 0, factor});
                                    }
                                }
                            }
                        }
                    }
                }
                listStart.push_back(terms.size());
            }
        }
    }
    momentExponents.resize(static_cast<std::size_t>(ScaledGeometricalMoments::MomentCount(order)));
    for (int p = 0; p <= order; ++p) {
        for (int q = 0; q <= order - p; ++q) {
            for (int r = 0; r <= order - p - q; ++r) {
                momentExponents[static_cast<std::size_t>(ScaledGeometricalMoments::MomentIndex(p, q, r, order))] = {
                    p, q, r};
            }
        }
    }
}

void ZernikeMoments::Init(int order)
{
    if (order < 0 || order > maxOrder) {
        throw FatalError("ZernikeMoments: order " + std::to_string(order) + " outside 0 ... " +
                             std::to_string(maxOrder) + "\n",
                         -1);
    }
    momentOrder_ = order;
    tables_ = std::make_shared<const CoefficientTables>(order);
    zernikeTable_.assign(tables_->ListCount(), {0.0, 0.0});
}

void ZernikeMoments::Compute()
{
    if (momentOrder_ == 0) {
        throw FatalError("ZernikeMoments<VoxelT,MomentT>::ComputeZernikeMoments (): attempting to"
                         "                      compute Zernike moments without setting valid geometrical"
                         "                      moments first. \nExiting...\n",
                         -1, FatalError::Stream::Err);
    }
    if (geoMoments_.GetOrder() != momentOrder_) {
        throw FatalError("ZernikeMoments::Compute: geometric moments of order " +
                             std::to_string(geoMoments_.GetOrder()) + ", tables of order " +
                             std::to_string(momentOrder_) + "\n",
                         -1);
    }
    // 3 / (4 pi): Omega is the mean over the unit ball of the grid times the conjugated polynomial.
    const double ballFactor = 0.75 / 3.14159265358979323846;
    const CoefficientTables& tables = *tables_;
    const double* moments = geoMoments_.GetMomentTable();
    const CoefficientTables::Term* terms = tables.terms.data();
    const int lists = tables.ListCount();
    // With finite moments a term of the other part would add a zero, and a
    // sum that starts at +0 is not changed by adding a zero: each term is
    // added to its own part only, bit for bit the full complex sum.
    bool finite = true;
    for (int m = 0; m < ScaledGeometricalMoments::MomentCount(momentOrder_); ++m) {
        finite = finite && std::isfinite(moments[m]);
    }
    for (int list = 0; list < lists; ++list) {
        double sumRe = 0.0;
        double sumIm = 0.0;
        const std::size_t end = tables.listStart[list + 1];
        if (finite) {
            for (std::size_t t = tables.listStart[list]; t < end; ++t) {
                const double product = terms[t].factor * moments[terms[t].moment];
                if (terms[t].imaginary) {
                    sumIm += product;
                } else {
                    sumRe += product;
                }
            }
        } else {
            // The zero part of each term times an infinite or NaN moment is
            // NaN: every product is added, in term order, as a complex sum
            // would. The zero parts are those of the conjugated value.
            for (std::size_t t = tables.listStart[list]; t < end; ++t) {
                const double moment = moments[terms[t].moment];
                if (terms[t].imaginary) {
                    sumRe += 0.0 * moment;
                    sumIm += terms[t].factor * moment;
                } else {
                    sumRe += terms[t].factor * moment;
                    sumIm += -0.0 * moment;
                }
            }
        }
        zernikeTable_[list] = {sumRe * ballFactor, sumIm * ballFactor};
    }
}

void ZernikeMoments::Compute(const ScaledGeometricalMoments& gm)
{
    geoMoments_ = gm;
    Compute();
}

std::complex<double> ZernikeMoments::GetMoment(int n, int l, int m) const
{
    if (m >= 0) {
        return zernikeTable_[tables_->ListIndex(n, l, m)];
    }
    // Omega(n, l, -m) = (-1)^m conj(Omega(n, l, m)) for a real-valued grid.
    const std::complex<double> conjugate = std::conj(zernikeTable_[tables_->ListIndex(n, l, -m)]);
    return (m % 2 != 0) ? -conjugate : conjugate;
}

double ZernikeMoments::GetC(int l, int m) const
{
    return tables_->cTable[l][m];
}

double ZernikeMoments::GetQ(int n, int l, int nu) const
{
    return tables_->qTable[n][l / 2][nu];
}

std::vector<ComplexCoeff> ZernikeMoments::GetCoefficients(int n, int l, int m) const
{
    const int list = tables_->ListIndex(n, l, m);
    std::vector<ComplexCoeff> coefficients;
    for (std::size_t t = tables_->listStart[list]; t < tables_->listStart[list + 1]; ++t) {
        const CoefficientTables::Term& term = tables_->terms[t];
        const std::array<int, 3>& pqr = tables_->momentExponents[static_cast<std::size_t>(term.moment)];
        // Conjugated back: the zero part is +0 in the value itself.
        const std::complex<double> value =
            term.imaginary ? std::complex<double>(0.0, -term.factor) : std::complex<double>(term.factor, 0.0);
        coefficients.push_back({pqr[0], pqr[1], pqr[2], value});
    }
    return coefficients;
}

}  // namespace seedtools
