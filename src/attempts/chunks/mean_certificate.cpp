#include "mean_certificate.h"

#include "tenths_mean.h"

static u128 mean_certificate_abs(s128 value) { return value < 0 ? (u128)0 - (u128)value : (u128)value; }

MeanCertificate mean_certificate_for(s128 sum_tenths, u64 count, u64 magnitude_tenths) {
    MeanCertificate certificate = {};
    if (count == 0 || count > MEAN_CERTIFICATE_COUNT_LIMIT || magnitude_tenths > MEAN_CERTIFICATE_MAGNITUDE_LIMIT) {
        return certificate;
    }
    // Figures that no readings make would void the bound; with them refused,
    // |T| < 2^76 and every product below stays within 128 bits.
    if (sum_tenths == 0 || mean_certificate_abs(sum_tenths) > (u128)count * magnitude_tenths) return certificate;

    // In units of 1 / (20n): the mean is 2T, the halfway points the odd
    // multiples of n, so 2T + n falls between multiples of 2n, and the tenth
    // printed is the one below it.
    s128 shifted = 2 * sum_tenths + (s128)count;
    s128 step = 2 * (s128)count;
    s128 tenths = shifted / step;
    s128 beyond = shifted % step;
    if (beyond < 0) {
        beyond += step;
        tenths -= 1;
    }
    u128 to_halfway = (u128)(beyond < step - beyond ? beyond : step - beyond);
    // 20nB times 2^53, rounded up.
    u128 spread = (u128)count + 11 + ((u128)count + 1 + 1023) / 1024;
    u128 bound = (u128)count * magnitude_tenths * spread;
    if (to_halfway << 53 <= bound) return certificate;
    // Here |2T| <= n.
    if (tenths == 0 && mean_certificate_abs(2 * sum_tenths) << 53 <= bound) return certificate;

    certificate.certain = true;
    certificate.sum = tenths_mean(sum_tenths, 1);
    certificate.tenths = (s64)tenths;
    certificate.negative = sum_tenths < 0;
    return certificate;
}
