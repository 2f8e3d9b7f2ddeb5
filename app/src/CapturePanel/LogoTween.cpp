#include "CapturePanel/LogoTween.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace LogoEasing {

double easeIn(double t)
{
    return t * t;
}

double easeOut(double t)
{
    return 1 - (1 - t) * (1 - t);
}

double easeInOut(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

double spring(double seconds, double response, double dampingFraction)
{
    const double omega = 2 * M_PI / std::max(response, 1e-3);
    const double zeta = std::clamp(dampingFraction, 0.0, 0.999);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double envelope = std::exp(-zeta * omega * seconds);
    return 1 - envelope * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double springSettleSeconds(double response, double dampingFraction)
{
    const double omega = 2 * M_PI / std::max(response, 1e-3);
    return std::log(500.0) / (std::max(dampingFraction, 0.05) * omega);
}

} // namespace LogoEasing

double LogoTween::valueAt(double now) const
{
    const double elapsed = now - startedAt;
    if (isFinished(now))
        return to;
    if (elapsed <= 0)
        return from;
    return from + (to - from) * progress(elapsed);
}
