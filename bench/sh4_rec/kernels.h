/* Integer, memory and single-precision kernels shared by the guest
 * program (cross-compiled for the SH-4) and the host reference run: the
 * same source gives the same results on both. Plain C, no library. */
#ifndef QV_SH4_KERNELS_H
#define QV_SH4_KERNELS_H

#include <stdint.h>

/* Fills a caller-owned kernel_memory from a generator seeded by the pass number, runs the kernels
   over it and gathers a hash, a checksum or raw values from each in kernel_results. The order in
   run_kernels matters because the kernels share that memory: the checksum reads the bytes before
   kernel_bytes rewrites them, and the sort works on the copy so that words stay as generated.
   Every array is written before it is read, so nothing carries over from one pass to the next. */
struct kernel_results {
    uint32_t iteration;
    uint32_t integer_hash;
    uint32_t divisions;
    uint32_t crc;
    uint32_t sorted_hash;
    uint32_t copy_hash;
    uint32_t bytes_hash;
    uint32_t float_bits[4];
    int32_t float_ints[2];
};

#define KERNEL_WORDS 256
#define KERNEL_BYTES 1024

struct kernel_memory {
    uint32_t words[KERNEL_WORDS];
    uint32_t copy[KERNEL_WORDS];
    uint8_t bytes[KERNEL_BYTES];
    uint16_t halves[KERNEL_WORDS];
    float samples[64];
    float coeffs[8];
};

static uint32_t kernel_rand(uint32_t* s) {
    *s = *s * 1103515245u + 12345u;
    /* The low bits of such a generator repeat after short periods, so they are dropped; results
       stay below 2^24. */
    return *s >> 8;
}

static uint32_t kernel_integer(uint32_t seed) {
    uint32_t h = seed, a = seed | 1, b = 0x9E3779B9u;
    for (int i = 0; i < 200; ++i) {
        a = a * 31u + (uint32_t)i;
        b ^= a >> 3;
        b = (b << 5) | (b >> 27);
        h += (a & 0xFFFF) * (b >> 16);
        h ^= (uint32_t)((int32_t)h >> 7);
        if ((int32_t)a < 0) h += 3;
        else h -= (uint32_t)i;
        uint64_t wide = (uint64_t)a * b;
        h += (uint32_t)(wide >> 32);
        int16_t s = (int16_t)b;
        /* Both factors are 16-bit, so the product is at most 2^30 in size and fits an int. */
        h += (uint32_t)(s * (int16_t)a);
    }
    return h;
}

static uint32_t kernel_divisions(uint32_t seed) {
    uint32_t acc = 0;
    for (int i = 1; i < 60; ++i) {
        uint32_t n = seed * (uint32_t)i + 7u;
        int32_t sn = (int32_t)(n ^ 0x80000000u);
        acc += n / (uint32_t)(i * 3 + 1);
        /* i - 30 runs from -29 to 29, which covers divisors of both signs; at i = 30 it would be
           zero, so 7 takes its place. */
        acc += (uint32_t)(sn / (i - 30 == 0 ? 7 : i - 30));
        acc ^= n % (uint32_t)(i + 2);
    }
    return acc;
}

static uint32_t kernel_crc(const uint8_t* p, int n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        crc ^= p[i];
        /* 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, which applies the
           polynomial without a branch. */
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

static void kernel_sort(uint32_t* v, int n) {
    for (int i = 1; i < n; ++i) {
        uint32_t x = v[i];
        /* j is signed because it reaches -1 when x is smaller than everything before it. */
        int j = i - 1;
        while (j >= 0 && v[j] > x) {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = x;
    }
}

static uint32_t kernel_hash_words(const uint32_t* v, int n) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i) h = (h ^ v[i]) * 16777619u;
    return h;
}

static uint32_t kernel_bytes(struct kernel_memory* m) {
    uint32_t h = 0;
    for (int i = 0; i < KERNEL_WORDS; ++i) m->halves[i] = (uint16_t)(m->words[i] ^ (m->words[i] >> 16));
    /* Stops three short because each step also changes byte i + 3, which a later step reads; the
       steps therefore cannot be reordered. */
    for (int i = 0; i < KERNEL_BYTES - 3; ++i) {
        int8_t s = (int8_t)m->bytes[i];
        h = h * 33u + (uint32_t)s + m->halves[i & (KERNEL_WORDS - 1)];
        m->bytes[i + 3] ^= (uint8_t)h;
    }
    return h;
}

/* FIR filter and a few iterations of a damped oscillator; the float
 * values are returned as bit patterns, so the comparison is exact. */
static void kernel_float(struct kernel_memory* m, uint32_t seed, uint32_t* bits, int32_t* ints) {
    union {
        float f;
        uint32_t u;
    } cv;
    for (int i = 0; i < 64; ++i) m->samples[i] = (float)(int32_t)((seed >> (i & 15)) & 0xFFF) / 256.0f - 8.0f;
    for (int k = 0; k < 8; ++k) m->coeffs[k] = 1.0f / (float)(k + 2);
    float energy = 0.0f, peak = -1000.0f;
    /* Starts at 8 so that samples[i - k] stays inside the array for each k. */
    for (int i = 8; i < 64; ++i) {
        float y = 0.0f;
        for (int k = 0; k < 8; ++k) y = y + m->coeffs[k] * m->samples[i - k];
        energy = energy + y * y;
        if (y > peak) peak = y;
    }
    float x = 1.0f, v = 0.0f;
    for (int i = 0; i < 100; ++i) {
        float a = -x * 0.25f - v * 0.01f;
        v = v + a * 0.1f;
        x = x + v * 0.1f;
    }
    cv.f = energy;
    bits[0] = cv.u;
    cv.f = peak;
    bits[1] = cv.u;
    cv.f = x;
    bits[2] = cv.u;
    cv.f = v / (x + 3.0f);
    bits[3] = cv.u;
    ints[0] = (int32_t)(energy * 16.0f);
    ints[1] = (int32_t)(peak * -1000.0f);
}

static void run_kernels(struct kernel_memory* m, struct kernel_results* r, uint32_t iteration) {
    uint32_t s = 0x1234567u + iteration * 7919u;
    for (int i = 0; i < KERNEL_WORDS; ++i) m->words[i] = kernel_rand(&s);
    for (int i = 0; i < KERNEL_BYTES; ++i) m->bytes[i] = (uint8_t)kernel_rand(&s);
    r->iteration = iteration;
    r->integer_hash = kernel_integer(s);
    r->divisions = kernel_divisions(s);
    r->crc = kernel_crc(m->bytes, 256);
    for (int i = 0; i < KERNEL_WORDS; ++i) m->copy[i] = m->words[i];
    kernel_sort(m->copy, 96);
    r->sorted_hash = kernel_hash_words(m->copy, 96);
    /* Hashes the 160 words the sort left alone, which checks the plain copy loop. */
    r->copy_hash = kernel_hash_words(m->copy + 96, KERNEL_WORDS - 96);
    r->bytes_hash = kernel_bytes(m);
    kernel_float(m, s, r->float_bits, r->float_ints);
}

#endif
